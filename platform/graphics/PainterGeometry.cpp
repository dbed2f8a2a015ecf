#include "platform/graphics/PainterGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Far outside any surface, yet small enough that sums and the products the
// line and scaling code forms fit in 128 bits with room to spare.
constexpr double kCoordinateLimit = double(int64(1) << 40);

} // namespace

bool round_coordinate(float value, int64* pixel) {
    if (std::isnan(value))
        return false;
    double v = std::floor(double(value) + 0.5);
    *pixel = int64(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
    return true;
}

bool to_pixel_box(BRect r, int32 originX, int32 originY, PixelBox* box) {
    int64 l, t, rr, b;
    if (!round_coordinate(r.left, &l) || !round_coordinate(r.top, &t) || !round_coordinate(r.right, &rr) ||
        !round_coordinate(r.bottom, &b))
        return false;
    *box = PixelBox{l + originX, t + originY, rr + originX, b + originY};
    return !box->IsEmpty();
}

bool intersect(const PixelBox& box, const clipping_rect& clip, clipping_rect* common) {
    int64 l = std::max<int64>(box.left, clip.left), r = std::min<int64>(box.right, clip.right);
    int64 t = std::max<int64>(box.top, clip.top), b = std::min<int64>(box.bottom, clip.bottom);
    if (l > r || t > b)
        return false;
    *common = clipping_rect{int32(l), int32(t), int32(r), int32(b)};
    return true;
}
