#pragma once

#include <dirent.h>

#include <string>

#include "platform/storage/Entry.h"

// An open directory. Entries are listed without "." and "..", and links are not
// traversed.
class BDirectory {
public:
    BDirectory();
    explicit BDirectory(const char* path);
    BDirectory(const BEntry* entry);
    BDirectory(const BDirectory* dir, const char* path);
    ~BDirectory();
    BDirectory(const BDirectory&) = delete;
    BDirectory& operator=(const BDirectory&) = delete;

    status_t SetTo(const char* path);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const BDirectory* dir, const char* path);
    status_t InitCheck() const;
    const char* Path() const { return fPath.c_str(); }

    // Creates a subdirectory (relative to this one, or absolute); B_FILE_EXISTS when
    // something of that name exists.
    status_t CreateDirectory(const char* path, BDirectory* created);
    int32 CountEntries() const;
    // B_OK and the next entry, or B_ENTRY_NOT_FOUND at the end.
    status_t GetNextEntry(BEntry* entry, bool traverse = false);
    status_t Rewind();
    bool Contains(const char* path) const;
    status_t GetEntry(BEntry* entry) const;
    void Unset();

private:
    std::string fPath;
    DIR* fStream = nullptr;
    status_t fStatus = B_NO_INIT;
};
