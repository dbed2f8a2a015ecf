// A picture shown over the display for a while (the player's title and time
// in full screen). Only display backends show it, blended over what they
// present; it never reaches the frame buffer, a window's buffer, a
// screenshot or a render.
#pragma once

#include <vector>

#include "platform/kernel/OS.h"
#include "platform/support/Point.h"
#include "platform/support/SupportDefs.h"

struct ScreenOverlay {
    // width x height pixels, rows top to bottom, each 0xAARRGGBB with straight
    // (not premultiplied) alpha.
    std::vector<uint32> argb;
    int32 width = 0, height = 0;
    // The overlay's top left corner on the screen (screen coordinates; in
    // native mode, in the coordinates of the full-screen window it covers).
    BPoint where;
    // system_time() at which it goes; the display shows it until then.
    bigtime_t hideAt = 0;

    // Whether it can be shown: the size matches the pixels.
    bool IsValid() const { return width > 0 && height > 0 && argb.size() == size_t(width) * size_t(height); }
};
