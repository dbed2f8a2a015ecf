/*
 * Opens a path for reading and hands back the descriptor only if it turns out to be a regular
 * file; the caller must close it.
 */
#include "host/audio/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vxplay {

int OpenRegularFile(const std::string& path, std::string& why, struct stat* status) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat own {};
    struct stat& found = status != nullptr ? *status : own;
    // Checking the open descriptor rather than the path ensures that the file examined is the one
    // returned.
    if (fstat(fd, &found) != 0 || !S_ISREG(found.st_mode)) {
        why = S_ISDIR(found.st_mode) ? "it is a folder" : "not a regular file";
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace vxplay
