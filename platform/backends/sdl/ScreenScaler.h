// Shrinking the virtual screen for a display too small for it. Each shown
// pixel is the average of the screen pixels it covers (partly covered ones
// weighted by how much), so that one-pixel lines and small text keep their
// shape; dropping rows and columns instead loses them ("Flarion" read
// "Elarion").
#pragma once

#include <vector>

#include "platform/support/SupportDefs.h"

class ScreenScaler {
public:
    // [server thread] Ready for pictures of srcWidth x srcHeight shown at
    // dstWidth x dstHeight (each at least 1). Cheap when the sizes stay.
    void Prepare(int32 srcWidth, int32 srcHeight, int32 dstWidth, int32 dstHeight);

    // [server thread] Scales `src` (XRGB 8888 words, rows `srcStride` words
    // apart) into `dst` (likewise). Allocates nothing once prepared; the
    // unused byte of each pixel is written as 0.
    void Scale(const uint32* src, int32 srcStride, uint32* dst, int32 dstStride);

private:
    // For each target index, the source indexes it covers and their weights
    // (16.16 fixed point, summing to 65536).
    struct Tap {
        int32 source;
        uint32 weight;
    };
    struct Axis {
        std::vector<int32> first; // index into taps of each target's first tap; one more at the end
        std::vector<Tap> taps;
    };
    static void MakeAxis(int32 from, int32 to, Axis& axis);

    int32 fSrcWidth = 0, fSrcHeight = 0, fDstWidth = 0, fDstHeight = 0;
    Axis fX, fY;
    std::vector<uint32> fRows; // one target row's sums per channel, before the vertical weights
};
