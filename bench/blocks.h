// The audio blocks every frame figure feeds: pseudo-random 16-bit stereo, the
// same for the engine and for the peer.
#pragma once

#include <vector>

#include "platform/support/SupportDefs.h"

// `frames` stereo frames (2 x frames values) in [-amplitude, amplitude],
// the same for the same seed.
inline std::vector<int16> Block(int32 frames, uint32 seed, int32 amplitude) {
    std::vector<int16> block(size_t(2) * size_t(frames));
    uint32 state = seed * 2654435761u + 1;
    for (int16& value : block) {
        state = state * 1664525u + 1013904223u;
        value = int16(int32(state >> 16) % (2 * amplitude + 1) - amplitude);
    }
    return block;
}
