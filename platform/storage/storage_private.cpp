/*
 * Reduces path strings to one absolute, lexically clean form and builds the other helpers on it.
 * join passes its result through normalize, parent_of expects a path already in that form, and
 * traverse uses both to replace a link by its target, one link per round. The functions share no
 * state.
 */
#include "platform/storage/storage_private.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace storage_private {

std::string normalize(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[PATH_MAX];
        full = (getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("/")) + "/" + path;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // The `<=` lets an empty path end cleanly, and `start` passes the size after the last part.
    // "/a/./b/../c" pushes a and b, drops b, pushes c and gives "/a/c".
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "..") {
            // A ".." at the root is dropped, so "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string join(const std::string& base, const std::string& leaf) {
    if (!leaf.empty() && leaf[0] == '/')
        return normalize(leaf);
    return normalize(base + "/" + leaf);
}

std::string parent_of(const std::string& path) {
    if (path == "/")
        return "";
    size_t slash = path.rfind('/');
    // "/a" has its only slash at 0 and would otherwise yield an empty string, which means no
    // parent.
    return slash == 0 ? "/" : path.substr(0, slash);
}

status_t traverse(std::string* path) {
    constexpr int kMaxLinks = 32;
    for (int i = 0; i < kMaxLinks; i++) {
        struct stat info;
        // A path lstat cannot read also ends the walk with B_OK, so success does not prove that
        // the file exists.
        if (lstat(path->c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return B_OK;
        char target[PATH_MAX];
        // readlink writes no terminating 0, so the string below is built from `length`.
        ssize_t length = readlink(path->c_str(), target, sizeof target - 1);
        if (length < 0)
            return status_for_errno(errno);
        *path = join(parent_of(*path), std::string(target, size_t(length)));
    }
    return B_LINK_LIMIT;
}

status_t status_for_errno(int error) {
    switch (error) {
    case ENOENT:
        return B_ENTRY_NOT_FOUND;
    case EEXIST:
        return B_FILE_EXISTS;
    case ENOTDIR:
        return B_NOT_A_DIRECTORY;
    case EISDIR:
        return B_IS_A_DIRECTORY;
    case EACCES:
    case EPERM:
        return B_PERMISSION_DENIED;
    case ENAMETOOLONG:
        return B_NAME_TOO_LONG;
    case ENOTEMPTY:
        return B_DIRECTORY_NOT_EMPTY;
    case ELOOP:
        return B_LINK_LIMIT;
    case ENOMEM:
        return B_NO_MEMORY;
    case EBADF:
    case EINVAL:
        return B_BAD_VALUE;
    default:
        return B_IO_ERROR;
    }
}

} // namespace storage_private
