/*
 * Runs a content through the flash guard into the caller's stage and answers which areas the
 * display needs. B_RGB32 pixels go to the guard as they lie; other spaces are first converted into
 * fConverted, which lives from call to call so that later passes convert the changed areas alone.
 * Reset empties that copy, which makes the next Pass convert the whole content.
 */
#include "platform/backends/sdl/GuardedStage.h"

#include <algorithm>

#include "platform/backends/sdl/SdlVideo.h"

void GuardedStage::Reset() {
    fGuard.Reset();
    fConverted.clear();
    fConvertedWidth = 0;
    fWritten = clipping_rect{0, 0, -1, -1};
}

std::vector<clipping_rect> GuardedStage::Pass(const Surface& content,
                                              const std::vector<clipping_rect>& changed, uint8* stage,
                                              int32 stagePitch, double seconds) {
    const clipping_rect whole{0, 0, content.width - 1, content.height - 1};
    const uint8* pixels = content.bits;
    int32 stride = content.bytesPerRow;
    FlashGuard::Area written;
    {
        ScanOut scanOut;
        if (content.space != B_RGB32) {
            const size_t words = size_t(content.width) * size_t(content.height);
            // The width is compared too, because 200 by 100 and 100 by 200 need the same number of
            // words but different rows.
            const bool fresh = fConverted.size() != words || fConvertedWidth != content.width;
            if (fresh) {
                fConverted.assign(words, 0);
                fConvertedWidth = content.width;
            }
            for (const clipping_rect& requested : fresh ? std::vector<clipping_rect>{whole} : changed) {
                // An area outside the content ends up with left above right or top above bottom,
                // and no row is converted.
                const clipping_rect area{std::max(requested.left, 0), std::max(requested.top, 0),
                                         std::min(requested.right, whole.right),
                                         std::min(requested.bottom, whole.bottom)};
                for (int32 y = area.top; y <= area.bottom && area.left <= area.right; y++)
                    convert_row_to_xrgb32(content.Row(y) + int64(area.left) * bytes_per_pixel(content.space),
                                          content.space, area.right - area.left + 1,
                                          &fConverted[size_t(y) * size_t(content.width) + size_t(area.left)]);
            }
            pixels = reinterpret_cast<const uint8*>(fConverted.data());
            stride = content.width * 4;
        }
        fGuard.PassTo(pixels, stride, stage, stagePitch, content.width, content.height, seconds, &written);
    }
    fWritten = clipping_rect{written.left, written.top, written.right, written.bottom};
    std::vector<clipping_rect> areas = changed;
    // The box counts as covered when a single area holds it all; two areas that cover it between
    // them do not count, and it is added.
    const auto inside = [&](const clipping_rect& area) {
        return area.left <= fWritten.left && area.top <= fWritten.top && area.right >= fWritten.right &&
               area.bottom >= fWritten.bottom;
    };
    // A direct window's frame comes as its whole content: showing the box
    // again would copy and send it twice.
    if (fWritten.left <= fWritten.right && std::none_of(areas.begin(), areas.end(), inside))
        areas.push_back(fWritten);
    return areas;
}
