// Draws into a Surface, clipped to a list of rectangles. The window server
// paints decorations and the screen with it; BView's drawing calls and the
// controls draw into their window's buffer with it.
#pragma once

#include <vector>

#include "platform/graphics/FontEngine.h"
#include "platform/graphics/Surface.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/Point.h"
#include "platform/support/Rect.h"

// Not thread-safe: one painter belongs to one thread at a time (the window
// thread that draws a window's views, or the server thread that composites),
// and that thread keeps the target's memory alive and unshared while it draws.
// No call blocks except DrawString (which may wait for the font engine's mutex).
// Allocation: SetClip builds its list, DrawString its glyph list, and DrawPixels
// and Blit copy the source first only when it shares memory with the target;
// the other calls allocate nothing.
//
// Every write stays inside the target surface and the clip list, whatever the
// arguments: negative, huge, inverted or NaN coordinates draw nothing outside
// (and inverted or NaN rectangles draw nothing at all). An invalid target
// (Surface::IsValid() false) is never written.
//
// Rectangles are inclusive, as BRect is: BRect(0, 0, 9, 9) covers 10 x 10
// pixels. Coordinates are rounded to the nearest pixel, then the origin is
// added. Colours are written as they are (alpha is not blended) except by
// DrawString.
class Painter {
public:
    Painter(const Surface& target);

    // Surface coordinates, inclusive; overlapping rectangles are fine. An empty
    // list leaves nothing visible. The origin does not move the clip.
    void SetClip(const std::vector<clipping_rect>& rects);
    // Everything on the surface is visible.
    void ClearClip();
    // Added to every coordinate of the drawing calls below.
    void SetOrigin(int32 x, int32 y);

    void FillRect(BRect r, rgb_color c);
    // The 1-pixel outline just inside `r`.
    void StrokeRect(BRect r, rgb_color c);
    // Both ends included, 1 pixel wide.
    void StrokeLine(BPoint a, BPoint b, rgb_color c);
    // The ellipse inscribed in `r`, filled or as a 1-pixel outline.
    void FillEllipse(BRect r, rgb_color c);
    void StrokeEllipse(BRect r, rgb_color c);

    // Anti-aliased text in `high`, its coverage (times high.alpha) blended over
    // the pixels already there; for B_CMAP8 the blend is put back through the
    // palette. `baseline` is the pen's start on the baseline. `low` is the
    // view's low colour, which the pixels under text are expected to hold; the
    // blend reads the real pixels, so it is not needed to draw.
    void DrawString(const char* utf8, BPoint baseline, const FontSpec& font, rgb_color high, rgb_color low);

    // Copies `sourceRect` of `source` (source coordinates) onto `destRect`,
    // converting the colour space and scaling nearest-neighbour when the sizes
    // differ. Parts of `sourceRect` outside `source` draw nothing. The source
    // may be the target itself, overlapping.
    void DrawPixels(const Surface& source, BRect sourceRect, BRect destRect);

    // Copies a w x h block from (sx, sy) of `source` to (dx, dy) (plus the
    // origin), clipped to both surfaces and the clip list. The same space is
    // copied byte for byte; a different one is converted. The source may be the
    // target itself, overlapping (scrolling).
    void Blit(const Surface& source, int32 sx, int32 sy, int32 dx, int32 dy, int32 w, int32 h);

    const Surface& Target() const { return fTarget; }
    // The clip list in use: disjoint rectangles inside the surface.
    const std::vector<clipping_rect>& ClipRects() const { return fClip; }

private:
    void FillBox(int64 left, int64 top, int64 right, int64 bottom, uint32 packed);
    void LineThroughClip(const clipping_rect& clip, int64 ax, int64 ay, int64 bx, int64 by, bool steep,
                         uint32 packed);
    void EllipseRows(BRect r, bool outline, rgb_color c);
    void BlendGlyph(const GlyphImage& glyph, int32 left, int32 top, rgb_color high);
    void CopyPixels(const Surface& source, int64 sl, int64 st, int64 sw, int64 sh, int64 dl, int64 dt,
                    int64 dw, int64 dh);

    Surface fTarget;
    bool fTargetValid;
    std::vector<clipping_rect> fClip;
    int32 fOriginX = 0;
    int32 fOriginY = 0;
};
