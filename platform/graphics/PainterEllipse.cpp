#include <algorithm>
#include <cmath>

#include "platform/graphics/Painter.h"
#include "platform/graphics/PainterGeometry.h"

namespace {

// The columns whose centres lie inside an ellipse on one row, as doubles so
// that huge ellipses cannot overflow; empty when first > last.
struct Span {
    double first;
    double last;
};

// centre and radii in pixel-edge coordinates (pixel x covers [x, x + 1)).
Span ellipse_span(double cx, double cy, double rx, double ry, int64 y) {
    if (rx <= 0 || ry <= 0)
        return {1, 0};
    double dy = (double(y) + 0.5 - cy) / ry;
    if (dy * dy > 1)
        return {1, 0};
    double half = rx * std::sqrt(1 - dy * dy);
    return {std::ceil(cx - half - 0.5), std::floor(cx + half - 0.5)};
}

} // namespace

void Painter::FillEllipse(BRect r, rgb_color c) {
    EllipseRows(r, false, c);
}

void Painter::StrokeEllipse(BRect r, rgb_color c) {
    EllipseRows(r, true, c);
}

// Row by row: the outline is what lies inside the ellipse but outside the one
// a pixel smaller, which keeps it closed where the curve runs steep.
void Painter::EllipseRows(BRect r, bool outline, rgb_color c) {
    PixelBox box;
    if (fClip.empty() || !to_pixel_box(r, fOriginX, fOriginY, &box))
        return;
    const uint32 packed = pack_pixel(fTarget.space, c);
    const double cx = (double(box.left) + double(box.right) + 1) / 2;
    const double cy = (double(box.top) + double(box.bottom) + 1) / 2;
    const double rx = (double(box.right) - double(box.left) + 1) / 2;
    const double ry = (double(box.bottom) - double(box.top) + 1) / 2;
    for (const clipping_rect& clip : fClip) {
        const int64 top = std::max<int64>(box.top, clip.top),
                    bottom = std::min<int64>(box.bottom, clip.bottom);
        for (int64 y = top; y <= bottom; y++) {
            Span outer = ellipse_span(cx, cy, rx, ry, y);
            Span inner = outline ? ellipse_span(cx, cy, rx - 1, ry - 1, y) : Span{1, 0};
            Span parts[2] = {outer, {1, 0}};
            if (inner.first <= inner.last) {
                parts[0] = {outer.first, inner.first - 1};
                parts[1] = {inner.last + 1, outer.last};
            }
            for (const Span& part : parts) {
                double first = std::max(part.first, double(clip.left));
                double last = std::min(part.last, double(clip.right));
                if (first <= last)
                    fill_pixels(fTarget.Row(int32(y)), int32(first), int32(last - first) + 1, fTarget.space,
                                packed);
            }
        }
    }
}
