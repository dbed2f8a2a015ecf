/*
 * Opens, lists and creates directories through POSIX calls, turning errno into status codes. The
 * SetTo variants end in the one taking a path, which normalises it and keeps an open stream;
 * GetNextEntry advances that stream and Rewind restarts it. fPath, fStream and fStatus change
 * together: a failed SetTo leaves no path, no stream and the error in fStatus.
 */
#include "platform/storage/Directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/storage/storage_private.h"

using namespace storage_private;

namespace {

bool is_dot_or_dot_dot(const char* name) {
    return !std::strcmp(name, ".") || !std::strcmp(name, "..");
}

} // namespace

BDirectory::BDirectory() = default;

BDirectory::BDirectory(const char* path) {
    SetTo(path);
}

BDirectory::BDirectory(const BEntry* entry) {
    SetTo(entry);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path) {
    SetTo(dir, path);
}

BDirectory::~BDirectory() {
    Unset();
}

status_t BDirectory::SetTo(const char* path) {
    Unset();
    if (!path || !path[0])
        return fStatus = B_BAD_VALUE;
    std::string full = normalize(path);
    fStream = opendir(full.c_str());
    if (!fStream)
        return fStatus = status_for_errno(errno);
    fPath = std::move(full);
    return fStatus = B_OK;
}

status_t BDirectory::SetTo(const BEntry* entry) {
    entry_ref ref;
    if (!entry || entry->GetRef(&ref) != B_OK) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(ref.path.c_str());
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path) {
    if (!dir || dir->InitCheck() != B_OK || !path) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // The joined string is built before SetTo clears anything, so dir may be this very object.
    return SetTo(join(dir->Path(), path).c_str());
}

status_t BDirectory::InitCheck() const {
    return fStatus;
}

// Creates one level; mkdir fails if the parent is missing. The process umask may narrow the mode
// 0755.
status_t BDirectory::CreateDirectory(const char* path, BDirectory* created) {
    if (!path || !path[0])
        return B_BAD_VALUE;
    // An absolute path does not need this directory to be initialised.
    if (path[0] != '/' && fStatus != B_OK)
        return B_NO_INIT;
    std::string full = join(fPath, path);
    if (mkdir(full.c_str(), 0755) != 0)
        return status_for_errno(errno);
    // If opening fails here, the error is returned although the new directory already exists.
    return created ? created->SetTo(full.c_str()) : B_OK;
}

// Zero also stands for an uninitialised or unreadable directory.
int32 BDirectory::CountEntries() const {
    if (fStatus != B_OK)
        return 0;
    // A stream of its own, so that counting does not move GetNextEntry's place.
    DIR* stream = opendir(fPath.c_str());
    if (!stream)
        return 0;
    int32 count = 0;
    while (dirent* entry = readdir(stream))
        if (!is_dot_or_dot_dot(entry->d_name))
            count++;
    closedir(stream);
    return count;
}

// Returns the status of entry->SetTo, so an error may concern a single entry, not the end of the
// list. The stream has already moved past it, and the next call continues.
status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse) {
    if (!entry)
        return B_BAD_VALUE;
    if (!fStream)
        return fStatus == B_OK ? B_NO_INIT : fStatus;
    while (dirent* next = readdir(fStream)) {
        if (!is_dot_or_dot_dot(next->d_name))
            return entry->SetTo(join(fPath, next->d_name).c_str(), traverse);
    }
    return B_ENTRY_NOT_FOUND;
}

status_t BDirectory::Rewind() {
    if (!fStream)
        return fStatus == B_OK ? B_NO_INIT : fStatus;
    rewinddir(fStream);
    return B_OK;
}

bool BDirectory::Contains(const char* path) const {
    if (fStatus != B_OK || !path || !path[0])
        return false;
    std::string full = join(fPath, path);
    // The trailing slash keeps /home/ab from counting as inside /home/a; root already ends in one.
    // The size test below rules out the directory itself, and lstat accepts a link whose target is
    // missing.
    const std::string prefix = fPath == "/" ? "/" : fPath + "/";
    struct stat info;
    return full.compare(0, prefix.size(), prefix) == 0 && full.size() > prefix.size() &&
           lstat(full.c_str(), &info) == 0;
}

status_t BDirectory::GetEntry(BEntry* entry) const {
    if (!entry)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return entry->SetTo(fPath.c_str());
}

void BDirectory::Unset() {
    if (fStream)
        closedir(fStream);
    fStream = nullptr;
    fPath.clear();
    fStatus = B_NO_INIT;
}
