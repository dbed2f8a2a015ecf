/*
 * Allocates one zeroed byte block for a bitmap and copies pixels into it. The constructor fills in
 * the sizes and the block only when size and colour space are usable; an empty block is what marks
 * the bitmap as invalid, and InitCheck, IsValid and Bits test just that. SetBits copies bytes
 * directly when the colour spaces match and otherwise converts each pixel through a 32-bit value.
 */
#include "platform/interface/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/PixelFormat.h"

namespace {

constexpr int64 kMaxBitmapBytes = int64(1) << 31;

// Pixels across a BRect edge pair, or 0 when it is not a usable size.
int32 pixel_count(float low, float high) {
    if (!std::isfinite(low) || !std::isfinite(high) || high < low)
        return 0;
    // Edges are inclusive, hence the added 1: 0 to 639 gives 640. The 1e-4 keeps a difference such
    // as 638.99995 from giving 639 pixels.
    const double count = std::floor(double(high) - double(low) + 1e-4) + 1;
    return count > 0 && count < 1e6 ? int32(count) : 0;
}

} // namespace

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool)
    : fBounds(bounds), fSpace(space), fAcceptsViews(acceptsViews) {
    const int32 width = pixel_count(bounds.left, bounds.right);
    const int32 height = pixel_count(bounds.top, bounds.bottom);
    const int32 bpp = is_supported_color_space(space) ? bytes_per_pixel(space) : 0;
    // The product is taken in 64 bits and kept below 2 to the 31, so BitsLength() fits an int32.
    if (width == 0 || height == 0 || bpp == 0 || int64(width) * height * bpp >= kMaxBitmapBytes)
        return;
    fWidth = width;
    fHeight = height;
    fBytesPerRow = width * bpp;
    fBits.assign(size_t(fBytesPerRow) * size_t(height), 0);
}

BBitmap::~BBitmap() = default;

status_t BBitmap::InitCheck() const {
    return fBits.empty() ? B_BAD_VALUE : B_OK;
}

bool BBitmap::IsValid() const {
    return !fBits.empty();
}

void* BBitmap::Bits() const {
    return fBits.empty() ? nullptr : const_cast<uint8*>(fBits.data());
}

int32 BBitmap::BitsLength() const {
    return int32(fBits.size());
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space) {
    if (!data || length <= 0 || offset < 0 || !IsValid() || offset >= BitsLength())
        return;
    const auto* source = static_cast<const uint8*>(data);
    if (space == fSpace) {
        std::memcpy(fBits.data() + offset, source, size_t(std::min(length, BitsLength() - offset)));
        return;
    }
    const int32 sourceBpp = bytes_per_pixel(space);
    const int32 bpp = bytes_per_pixel(fSpace);
    // Conversion writes whole pixels, so an offset inside one is refused.
    if (!is_supported_color_space(space) || offset % bpp != 0)
        return;
    // Pixel by pixel through the 32-bit form; the target is addressed as one
    // long row, as its rows are packed.
    const int32 pixels = std::min(length / sourceBpp, (BitsLength() - offset) / bpp);
    for (int32 i = 0; i < pixels; i++) {
        uint32 xrgb;
        convert_row_to_xrgb32(source + size_t(i) * sourceBpp, space, 1, &xrgb);
        convert_row_from_xrgb32(&xrgb, 1, fSpace, fBits.data() + offset + size_t(i) * bpp);
    }
}
