// How the settings view reads a limit the user typed.
#pragma once

#include <stdlib.h>

#include "platform/support/SupportDefs.h"

namespace shell {

// [any thread] The leading number in base 10 (after white space, with an
// optional sign), 0 for none, negatives as 0. Numbers past the 32-bit range
// stop at its end, as a 32-bit strtol's do. Null reads as "".
inline int32 ParseLimit(const char* text) {
    const int32 value = clamp_to_int32(strtol(text ? text : "", nullptr, 10));
    return value < 0 ? 0 : value;
}

} // namespace shell
