// Fixed-width types and status codes of the platform layer. The original
// platform's `long` is 32 bits, so every interface that speaks of it uses int32.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;

#include "platform/support/Errors.h"

// Clamps a value parsed as 64 bits to the 32-bit range, as the original
// platform's 32-bit strtol does.
inline int32 clamp_to_int32(long long value) {
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32>(value);
}
