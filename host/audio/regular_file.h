// Opening a file the player reads whole (a playlist, a script, a setup): only
// a regular file, since a pipe nobody writes would block and a device would
// never end.
#pragma once

#include <sys/stat.h>

#include <string>

namespace vxplay {

// [any thread] The descriptor of `path` open for reading (close-on-exec), or
// -1 with why not in `why`: the system's reason, "it is a folder" or "not a
// regular file". The open itself never waits (O_NONBLOCK, which changes
// nothing for a regular file). `status`, when given, receives the file's.
int OpenRegularFile(const std::string& path, std::string& why, struct stat* status = nullptr);

} // namespace vxplay
