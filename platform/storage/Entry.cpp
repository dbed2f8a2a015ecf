/*
 * Holds a normalised path and asks the file system about it anew on each query, so answers follow
 * changes on disk. SetTo does the checking and sets fStatus, which the other methods test first.
 * Queries use lstat and so describe a link itself, unless SetTo was told to traverse it.
 */
#include "platform/storage/Entry.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/storage/Directory.h"
#include "platform/storage/Path.h"
#include "platform/storage/storage_private.h"

using namespace storage_private;

BEntry::BEntry() = default;

BEntry::BEntry(const char* path, bool traverse) {
    SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) {
    SetTo(ref, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* leaf, bool traverse) {
    if (!dir || dir->InitCheck() != B_OK || !leaf)
        fStatus = B_BAD_VALUE;
    else
        SetTo(join(dir->Path(), leaf).c_str(), traverse);
}

// The entry itself need not exist, but the directory that would hold it must.
status_t BEntry::SetTo(const char* path, bool traverse) {
    Unset();
    if (!path || !path[0])
        return fStatus = B_BAD_VALUE;
    std::string full = normalize(path);
    if (traverse) {
        // Qualified because the parameter of the same name hides the function. It rewrites full in
        // place, so the parent check below applies to the link's target.
        status_t status = storage_private::traverse(&full);
        if (status != B_OK)
            return fStatus = status;
    }
    std::string parent = parent_of(full);
    struct stat info;
    // An empty parent means there is nothing above the path, so the check is skipped. stat follows
    // links, so a parent that is a link to a directory is accepted.
    if (!parent.empty() && (stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
        return fStatus = B_ENTRY_NOT_FOUND;
    fPath = std::move(full);
    return fStatus = B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse) {
    if (!ref) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(ref->path.c_str(), traverse);
}

status_t BEntry::InitCheck() const {
    return fStatus;
}

namespace {

// False for an uninitialised entry as well as a missing one, so the queries below cannot tell the
// two apart.
bool entry_stat(const std::string& path, status_t status, struct stat* info) {
    return status == B_OK && lstat(path.c_str(), info) == 0;
}

} // namespace

bool BEntry::Exists() const {
    struct stat info;
    return entry_stat(fPath, fStatus, &info);
}

bool BEntry::IsDirectory() const {
    struct stat info;
    return entry_stat(fPath, fStatus, &info) && S_ISDIR(info.st_mode);
}

bool BEntry::IsFile() const {
    struct stat info;
    return entry_stat(fPath, fStatus, &info) && S_ISREG(info.st_mode);
}

bool BEntry::IsSymLink() const {
    struct stat info;
    return entry_stat(fPath, fStatus, &info) && S_ISLNK(info.st_mode);
}

status_t BEntry::GetPath(BPath* path) const {
    if (!path)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return path->SetTo(fPath.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const {
    if (!ref)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    ref->path = fPath;
    return B_OK;
}

status_t BEntry::GetName(char* buffer) const {
    if (!buffer)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    // strncpy pads with zeros, so the full buffer size is written even for a short name. A longer
    // name is cut to 255 bytes, and then only the next line terminates it.
    std::strncpy(buffer, Name(), B_FILE_NAME_LENGTH - 1);
    buffer[B_FILE_NAME_LENGTH - 1] = '\0';
    return B_OK;
}

// Points into fPath, so it lasts until the entry changes. For /home/a.txt the last slash is at 5
// and the name starts at 6; root gives an empty name.
const char* BEntry::Name() const {
    if (fStatus != B_OK)
        return "";
    return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t BEntry::GetParent(BEntry* parent) const {
    if (!parent)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    // A local copy, so parent may be this entry itself.
    std::string path = parent_of(fPath);
    if (path.empty())
        return B_ENTRY_NOT_FOUND;
    return parent->SetTo(path.c_str());
}

// Unlike the BEntry form, this opens the parent, so it also fails when that directory cannot be
// read.
status_t BEntry::GetParent(BDirectory* parent) const {
    if (!parent)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string path = parent_of(fPath);
    if (path.empty())
        return B_ENTRY_NOT_FOUND;
    return parent->SetTo(path.c_str());
}

void BEntry::Unset() {
    fPath.clear();
    fStatus = B_NO_INIT;
}
