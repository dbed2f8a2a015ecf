/*
 * Builds and takes apart path strings without checking that anything exists there, which is the
 * main difference from BEntry. fPath is meaningful only while fStatus is B_OK.
 */
#include "platform/storage/Path.h"

#include "platform/storage/Directory.h"
#include "platform/storage/storage_private.h"

using namespace storage_private;

BPath::BPath() = default;

BPath::BPath(const char* path, const char* leaf) {
    SetTo(path, leaf);
}

BPath::BPath(const BEntry* entry) {
    SetTo(entry);
}

BPath::BPath(const BDirectory* dir, const char* leaf) {
    if (!dir || dir->InitCheck() != B_OK)
        fStatus = B_BAD_VALUE;
    else
        SetTo(dir->Path(), leaf);
}

status_t BPath::SetTo(const char* path, const char* leaf) {
    Unset();
    // A leaf must be relative; a null one is simply left out.
    if (!path || !path[0] || (leaf && leaf[0] == '/'))
        return fStatus = B_BAD_VALUE;
    fPath = leaf ? join(normalize(path), leaf) : normalize(path);
    return fStatus = B_OK;
}

status_t BPath::SetTo(const BEntry* entry) {
    Unset();
    if (!entry)
        return fStatus = B_BAD_VALUE;
    // GetPath calls back into SetTo with the entry's path, which fills fPath and fStatus. Only a
    // failure needs to be copied here.
    status_t status = entry->GetPath(this);
    if (status != B_OK)
        fStatus = status;
    return fStatus;
}

status_t BPath::InitCheck() const {
    return fStatus;
}

const char* BPath::Path() const {
    return fStatus == B_OK ? fPath.c_str() : nullptr;
}

// Points into fPath; root gives an empty string and an uninitialised path gives null.
const char* BPath::Leaf() const {
    return fStatus == B_OK ? fPath.c_str() + fPath.rfind('/') + 1 : nullptr;
}

status_t BPath::GetParent(BPath* parent) const {
    if (!parent)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string path = parent_of(fPath);
    if (path.empty())
        return B_ENTRY_NOT_FOUND;
    return parent->SetTo(path.c_str());
}

// A refused argument leaves path and status as they were, whereas a failed SetTo clears them.
status_t BPath::Append(const char* path) {
    if (fStatus != B_OK)
        return fStatus;
    if (!path || path[0] == '/')
        return B_BAD_VALUE;
    fPath = join(fPath, path);
    return B_OK;
}

void BPath::Unset() {
    fPath.clear();
    fStatus = B_NO_INIT;
}
