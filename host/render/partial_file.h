// A file written under a temporary name of its own beside where it goes, and
// given its real name only when complete: whatever was at that name stays as
// it was until then, and a render that stops half-way leaves nothing behind.
// The temporary name is new each time and created exclusively (never through
// a link that is already there), so two renders to one name do not mix and
// a planted link cannot redirect the writing.
#pragma once

#include <string>

namespace vxplay {

class PartialFile {
public:
    PartialFile() = default;
    // Removes the temporary file unless it was committed.
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // [one thread] Creates the temporary file in `path`'s folder, open for
    // writing and reading. False with one line naming `path` and the reason.
    // While it exists, a render stopped by a signal removes it (StopRendersOnSignals).
    bool Create(const std::string& path, std::string& error);

    int Descriptor() const { return fDescriptor; }
    const std::string& TemporaryPath() const { return fTemporary; }

    // Flushes it to the disk, closes it and renames it over `path`. False
    // with one line; the temporary file is removed then.
    bool Commit(std::string& error);
    // Closes and removes it.
    void Discard();

private:
    std::string fPath, fTemporary;
    int fDescriptor = -1;
};

// [host thread, before any render thread starts] From now on SIGINT, SIGTERM,
// SIGHUP and SIGPIPE stop the process as they would (it ends by the signal),
// after removing the temporary file of the render in progress and saying so
// in one line. A signal that was ignored when the process started stays so.
void StopRendersOnSignals();

// [any thread] "" when `path` can take a video: its folder takes a new file
// (one is made and removed) and `path` is no folder. Else one line.
std::string CheckVideoPath(const std::string& path);

} // namespace vxplay
