#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

class BDirectory;
class BPath;

// A reference to a file by its full path.
struct entry_ref {
    std::string path;
    bool operator==(const entry_ref&) const = default;
};

// A location in the file system, which may or may not exist.
class BEntry {
public:
    BEntry();
    // traverse: follow a symbolic link at the last component.
    explicit BEntry(const char* path, bool traverse = false);
    BEntry(const entry_ref* ref, bool traverse = false);
    BEntry(const BDirectory* dir, const char* leaf, bool traverse = false);

    status_t SetTo(const char* path, bool traverse = false);
    status_t SetTo(const entry_ref* ref, bool traverse = false);
    status_t InitCheck() const;
    bool Exists() const;
    bool IsDirectory() const;
    bool IsFile() const;
    bool IsSymLink() const;
    status_t GetPath(BPath* path) const;
    status_t GetRef(entry_ref* ref) const;
    status_t GetName(char* buffer) const; // buffer of at least B_FILE_NAME_LENGTH bytes
    const char* Name() const;
    status_t GetParent(BEntry* parent) const;
    status_t GetParent(BDirectory* parent) const;
    void Unset();

private:
    std::string fPath; // absolute and normalised
    status_t fStatus = B_NO_INIT;
};

enum { B_FILE_NAME_LENGTH = 256, B_PATH_NAME_LENGTH = 1024 };
