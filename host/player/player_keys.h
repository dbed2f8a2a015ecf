// The player's keys: the same in every one of the player's windows (the
// engine window keeps its own 1 to 4 and f), read from a key press.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

namespace vxplay {

enum class PlayerKey {
    kNone,
    kPlayPause,       // space
    kNext,            // n
    kPrevious,        // p: the previous song, or this one's start after 3 s
    kBack,            // Left: 5 s back
    kForward,         // Right: 5 s on
    kLouder,          // Up
    kQuieter,         // Down
    kMute,            // m: silence, or the sound back
    kLeaveFullScreen, // Escape
    kQuit,            // q
    kShowKeys,        // h, F1
};

// [any thread] The player's key for a press of `bytes` (with key code `key`,
// which tells function keys apart) and `modifiers`; kNone for any other key,
// and for any key with Command or Control held (those are the windows' own
// shortcuts).
PlayerKey PlayerKeyOf(const char* bytes, int32 key, uint32 modifiers);

// [any thread] The keys, one line each, as the keys window lists them.
std::string PlayerKeysText();

} // namespace vxplay
