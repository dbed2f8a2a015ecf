// The frame being drawn: the transform's working arrays, the frame of 16-bit
// pairs the plug-ins read, and the host's block beside it.
//
// Owned by the engine, guarded by the data lock: the frame thread fills it,
// and the render threads read it between a frame's start and its end. The
// arrays grow to the largest block seen and are then reused, so a steady
// stream of blocks allocates nothing.
#pragma once

#include <vector>

#include "platform/support/SupportDefs.h"

struct SpectrumFrame {
    int16* frame = nullptr;       // store's data while a frame is drawn, null otherwise
    const int16* input = nullptr; // the host's last block (stays the host's)
    int32 count = 0;
    std::vector<float> left;
    std::vector<float> right;
    std::vector<int16> store;

    // [frame thread, holding the data lock] Transforms `count` values of
    // `samples` into the frame (see engine/frame_transform.h).
    void Make(const int16* samples, int32 count);
    // [frame thread, once the frame is drawn] The frame is no longer readable.
    void End() { frame = nullptr; }
};
