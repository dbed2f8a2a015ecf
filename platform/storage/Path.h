/*
 * Declares a path held as a string together with a status that says whether the string may be
 * used.
 */
#pragma once

#include <string>

#include "platform/storage/Entry.h"

class BDirectory;

// An absolute, normalised path.
class BPath {
public:
    BPath();
    explicit BPath(const char* path, const char* leaf = nullptr);
    BPath(const BEntry* entry);
    BPath(const BDirectory* dir, const char* leaf);

    status_t SetTo(const char* path, const char* leaf = nullptr);
    status_t SetTo(const BEntry* entry);
    status_t InitCheck() const;
    const char* Path() const; // null when not initialised
    const char* Leaf() const;
    status_t GetParent(BPath* parent) const;
    // Takes a relative path only.
    status_t Append(const char* path);
    void Unset();

private:
    std::string fPath;
    // SetTo and Unset rewrite this; a refused Append does not.
    status_t fStatus = B_NO_INIT;
};
