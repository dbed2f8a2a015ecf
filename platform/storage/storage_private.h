// Path handling shared by the storage kit's classes; platform-internal.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

namespace storage_private {

// `path` made absolute (against the working directory) and normalised: no ".",
// "..", empty or trailing components. Lexical: links are not resolved.
std::string normalize(const std::string& path);
// `leaf` taken relative to `base` (or as it is when absolute), normalised.
std::string join(const std::string& base, const std::string& leaf);
// The parent of a normalised path; "/" has none (empty result).
std::string parent_of(const std::string& path);
// Follows links at the last component; B_LINK_LIMIT for a loop.
status_t traverse(std::string* path);
// The status for a failed system call's errno.
status_t status_for_errno(int error);

} // namespace storage_private
