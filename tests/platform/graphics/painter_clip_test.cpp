// Whatever the arguments, the painter writes only inside its surface and clip.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "platform/graphics/Painter.h"
#include "surface_fixture.h"

namespace {

// The last pixel of the surface is (39, 29), since rectangles here include their right and bottom
// edges.
constexpr int32 kWidth = 40, kHeight = 30;
const rgb_color kBackground = make_color(0, 0, 0);
const rgb_color kInk = make_color(255, 255, 255);

const color_space kSpaces[] = {B_CMAP8, B_RGB15, B_RGBA15, B_RGB16, B_RGB32};

// Overlapping, partly outside, and one entirely off the surface.
const std::vector<clipping_rect> kClip = {
    {2, 3, 15, 12}, {10, 8, 25, 20}, {30, -10, 100, 4}, {-50, 26, 3, 200}, {500, 500, 600, 600}};

// Gives the reference answer for whether a pixel may change, by testing each rectangle with
// inclusive edges. Overlap makes no difference, and callers pass surface coordinates only, so the
// parts of kClip outside the surface need no handling.
bool in_clip(int32 x, int32 y) {
    for (const clipping_rect& r : kClip)
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return true;
    return false;
}

const float kNaN = NAN, kInf = INFINITY;
// Covers rectangles partly or wholly outside, reversed, with NaN or infinite edges, and too large
// for int32. A single-point rectangle and one matching the whole surface are mixed in as ordinary
// cases.
const BRect kHostileRects[] = {
    {-100, -100, 5, 5},
    {-1e9f, -1e9f, 1e9f, 1e9f},
    {20, 20, 5, 5},
    {kNaN, 0, 10, 10},
    {0, 0, kNaN, 10},
    {-kInf, -kInf, kInf, kInf},
    {35, 25, 1000, 1000},
    {-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX},
    {12.4f, 7.6f, 12.4f, 7.6f},
    {0, 0, kWidth - 1, kHeight - 1},
    {1e20f, 1e20f, 2e20f, 2e20f},
};
// Each pair gives the two ends of a line; string drawing uses the first point alone. Several lines
// have far-off ends but still cross the surface, so refusing them outright is not the only path
// exercised.
const BPoint kHostilePoints[][2] = {
    {{-1e9f, 5}, {1e9f, 7}},        {{kNaN, 0}, {10, 10}},   {{-50, -50}, {500, 500}},
    {{20, -1e12f}, {21, 1e12f}},    {{-kInf, 3}, {kInf, 4}}, {{39, 29}, {39, 29}},
    {{FLT_MAX, 0}, {-FLT_MAX, 29}}, {{5, 28}, {35, 2}},
};

// One labelled drawing call. The surface argument is a pixel source for the copying operations,
// and fills, strokes and text ignore it.
struct Operation {
    std::string name;
    std::function<void(Painter&, const Surface&)> draw;
};

// Builds 88 calls: six for each of 11 rectangles, two for each of 8 point pairs, and 6 blits. The
// lambdas capture their arguments by value because they run after the loop variables are gone.
std::vector<Operation> hostile_operations() {
    std::vector<Operation> ops;
    int i = 0;
    for (BRect r : kHostileRects) {
        std::string n = std::to_string(i++);
        ops.push_back({"FillRect " + n, [r](Painter& p, const Surface&) { p.FillRect(r, kInk); }});
        ops.push_back({"StrokeRect " + n, [r](Painter& p, const Surface&) { p.StrokeRect(r, kInk); }});
        ops.push_back({"FillEllipse " + n, [r](Painter& p, const Surface&) { p.FillEllipse(r, kInk); }});
        ops.push_back({"StrokeEllipse " + n, [r](Painter& p, const Surface&) { p.StrokeEllipse(r, kInk); }});
        // One copy varies the destination and the next the source, so both rectangles of
        // DrawPixels meet the same extreme values.
        ops.push_back({"DrawPixels to " + n,
                       [r](Painter& p, const Surface& s) { p.DrawPixels(s, BRect(0, 0, 9, 9), r); }});
        ops.push_back({"DrawPixels from " + n,
                       [r](Painter& p, const Surface& s) { p.DrawPixels(s, r, BRect(-3, -3, 30, 30)); }});
    }
    i = 0;
    for (const auto& line : kHostilePoints) {
        BPoint a = line[0], b = line[1];
        ops.push_back({"StrokeLine " + std::to_string(i++),
                       [a, b](Painter& p, const Surface&) { p.StrokeLine(a, b, kInk); }});
        ops.push_back({"DrawString at " + std::to_string(i), [a](Painter& p, const Surface&) {
                           p.DrawString("Mg|_jW", a, plain_font_spec(), kInk, kBackground);
                       }});
    }
    // The values are source x and y, destination x and y, then width and height. Sums such as
    // INT32_MAX + 10 do not fit in int32, so clipping has to avoid adding them in 32 bits. The
    // last row has a negative width.
    const int32 blits[][6] = {{-10, -10, 0, 0, 100, 100},
                              {0, 0, -5, -5, INT32_MAX, INT32_MAX},
                              {INT32_MAX, 0, 0, 0, 10, 10},
                              {5, 5, 30, 20, 1000, 1000},
                              {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                              {0, 0, 3, 3, -4, 10}};
    for (const auto& b : blits)
        ops.push_back({"Blit " + std::to_string(b[0]) + "," + std::to_string(b[2]),
                       [b](Painter& p, const Surface& s) { p.Blit(s, b[0], b[1], b[2], b[3], b[4], b[5]); }});
    return ops;
}

// Added to the drawing coordinates. At the int32 limits almost any further offset would overflow,
// while the smaller origins shift shapes across the clip edges.
struct Origin {
    int32 x, y;
} const kOrigins[] = {{0, 0}, {-7, 11}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {20, -15}};

} // namespace

TEST(PainterClip, HostileArgumentsWriteOnlyInsideSurfaceAndClip) {
    // A separate source with content, so copies change pixels.
    GuardedSurface source(kWidth, kHeight, B_RGB32, make_color(10, 200, 30));
    for (color_space space : kSpaces) {
        // Counts per colour space how many runs changed a pixel. With 88 operations and 5 origins,
        // total is 440, so more than 55 runs must draw; a painter that ignored everything would
        // otherwise pass.
        int drawing = 0, total = 0;
        for (const Origin& origin : kOrigins) {
            for (const Operation& op : hostile_operations()) {
                // A new target for each operation ties a stray pixel to one call and keeps earlier
                // drawing from hiding it.
                GuardedSurface target(kWidth, kHeight, space, kBackground);
                Painter painter(target.surface());
                // The clip is in surface coordinates: in_clip takes no account of the origin set
                // next, so the origin must not move the clip.
                painter.SetClip(kClip);
                painter.SetOrigin(origin.x, origin.y);
                op.draw(painter, source.surface());
                // The same surface as its own source, for the copies.
                op.draw(painter, target.surface());
                SCOPED_TRACE(op.name + " space " + std::to_string(space) + " origin " +
                             std::to_string(origin.x));
                // The scan below visits only pixels inside the surface, so a write beyond it can
                // show up only through this check.
                ASSERT_TRUE(target.GuardsIntact());
                // Comparison uses packed values, so colour loss in the smaller spaces does not
                // matter.
                const uint32 background = pack_pixel(space, kBackground);
                bool drew = false;
                for (int32 y = 0; y < kHeight; y++) {
                    for (int32 x = 0; x < kWidth; x++) {
                        if (!in_clip(x, y)) {
                            ASSERT_EQ(target.Pixel(x, y), background) << x << "," << y;
                        }
                        drew |= target.Pixel(x, y) != background;
                    }
                }
                drawing += drew;
                total++;
            }
        }
        // Many of these reach into the clip: the test must see real drawing.
        EXPECT_GT(drawing, total / 8) << space;
    }
}

TEST(PainterClip, ClipIsKeptDisjointAndInsideTheSurface) {
    GuardedSurface target(kWidth, kHeight, B_RGB32);
    Painter painter(target.surface());
    painter.SetClip(kClip);
    // The stored rectangles may be split in any way, as long as together they cover the same
    // pixels.
    const auto& rects = painter.ClipRects();
    for (int32 y = 0; y < kHeight; y++) {
        for (int32 x = 0; x < kWidth; x++) {
            // Pixel (12, 10) lies in two of the rectangles passed in, yet exactly one stored
            // rectangle may cover it. Otherwise drawing would touch it twice.
            int covering = 0;
            for (const clipping_rect& r : rects)
                covering += x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
            EXPECT_EQ(covering, in_clip(x, y) ? 1 : 0) << x << "," << y;
        }
    }
    for (const clipping_rect& r : rects) {
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        // Right and bottom are inclusive, so they must stay below the width and height: the
        // rectangle reaching to x 100 has to be cut at 39.
        EXPECT_LT(r.right, kWidth);
        EXPECT_LT(r.bottom, kHeight);
    }
}

TEST(PainterClip, EmptyClipAndInvalidSurfacesDrawNothing) {
    GuardedSurface target(kWidth, kHeight, B_RGB32);
    Painter painter(target.surface());
    // An empty list means that nothing may be drawn, unlike ClearClip, which opens the whole
    // surface.
    painter.SetClip({});
    for (const Operation& op : hostile_operations())
        op.draw(painter, target.surface());
    // A plain fill of the whole surface, which would change every pixel if the empty clip were
    // taken as no clip.
    painter.FillRect(BRect(0, 0, kWidth - 1, kHeight - 1), kInk);
    for (int32 y = 0; y < kHeight; y++)
        for (int32 x = 0; x < kWidth; x++)
            ASSERT_EQ(target.Color(x, y), kBackground);

    // Rows too short for their pixels, an unknown space, no memory.
    Surface broken[] = {
        {target.surface().bits, kWidth, kHeight, kWidth, B_RGB32},
        {target.surface().bits, kWidth, kHeight, target.surface().bytesPerRow, color_space(0x77)},
        {nullptr, kWidth, kHeight, kWidth * 4, B_RGB32},
        {target.surface().bits, -kWidth, kHeight, target.surface().bytesPerRow, B_RGB32}};
    // The first entry offers 40 bytes per row where 40 pixels of four bytes need 160. Three of the
    // four entries point at the target's own memory, so a write through them would show in the
    // final scan.
    for (const Surface& surface : broken) {
        Painter bad(surface);
        // Both ways of setting a clip are tried, since either could bring back a drawable area on
        // a surface that has none.
        bad.ClearClip();
        bad.SetClip(kClip);
        for (const Operation& op : hostile_operations())
            op.draw(bad, target.surface());
        EXPECT_TRUE(bad.ClipRects().empty());
        // And as a source into a good target.
        painter.ClearClip();
        // The good painter has its full clip again, so anything copied out of the broken surface
        // would land on the target.
        painter.DrawPixels(surface, BRect(0, 0, 9, 9), BRect(0, 0, 9, 9));
        painter.Blit(surface, 0, 0, 0, 0, 10, 10);
    }
    EXPECT_TRUE(target.GuardsIntact());
    for (int32 y = 0; y < kHeight; y++)
        for (int32 x = 0; x < kWidth; x++)
            ASSERT_EQ(target.Color(x, y), kBackground);
}
