/*
 * Draws small shapes and copies on fresh surfaces and compares the exact set of changed pixels
 * with one worked out independently. Most tests follow one path: make a GuardedSurface, wrap it in
 * a Painter, set origin or clip if needed, draw, then collect the pixels that differ from the
 * background. Rectangles include all four edges throughout, which the expected sets depend on.
 * Copies are checked pixel by pixel against their source instead, as position alone would not show
 * a wrong colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "platform/graphics/Painter.h"
#include "surface_fixture.h"

namespace {

const rgb_color kBlack = make_color(0, 0, 0);
const rgb_color kRed = make_color(255, 0, 0);
const color_space kSpaces[] = {B_CMAP8, B_RGB15, B_RGBA15, B_RGB16, B_RGB32};

using PixelSet = std::set<std::pair<int32, int32>>;

// Collects the coordinates whose packed value differs from the background, which must match the
// colour the surface started with. A pixel painted in a colour that packs to the same value is not
// seen.
PixelSet changed_pixels(const GuardedSurface& s, rgb_color background = kBlack) {
    PixelSet set;
    uint32 bg = pack_pixel(s.surface().space, background);
    for (int32 y = 0; y < s.surface().height; y++)
        for (int32 x = 0; x < s.surface().width; x++)
            if (s.Pixel(x, y) != bg)
                set.insert({x, y});
    return set;
}

// Lists every pixel of a rectangle with inclusive edges, so box(3, 2, 12, 6) holds 10 by 5 pixels.
// Reversed edges give an empty set.
PixelSet box(int32 l, int32 t, int32 r, int32 b) {
    PixelSet set;
    for (int32 y = t; y <= b; y++)
        for (int32 x = l; x <= r; x++)
            set.insert({x, y});
    return set;
}

} // namespace

TEST(Painter, FillRectCoversTheInclusiveRectangleInTheSpacesPacking) {
    for (color_space space : kSpaces) {
        GuardedSurface s(20, 20, space);
        Painter painter(s.surface());
        painter.SetOrigin(3, 2);
        painter.FillRect(BRect(0, 0, 9, 4), kRed);
        // The origin (3, 2) shifts x 0 to 9 onto 3 to 12 and y 0 to 4 onto 2 to 6.
        EXPECT_EQ(changed_pixels(s), box(3, 2, 12, 6)) << space;
        EXPECT_EQ(s.Pixel(3, 2), pack_pixel(space, kRed)) << space;
        // Coordinates round to the nearest pixel.
        painter.SetOrigin(0, 0);
        // 14.6 and 15.4 both round to 15, while 14.4 goes to 14 and 15.5 to 16. The result is one
        // column, x 15, from row 14 to row 16.
        painter.FillRect(BRect(14.6f, 14.4f, 15.4f, 15.5f), make_color(0, 0, 255));
        // The expected colour goes through packing and back, since most of these spaces cannot
        // hold every colour exactly.
        EXPECT_EQ(s.Color(15, 14), unpack_pixel(space, pack_pixel(space, make_color(0, 0, 255)))) << space;
        EXPECT_EQ(s.Pixel(15, 16), pack_pixel(space, make_color(0, 0, 255))) << space;
        EXPECT_EQ(s.Pixel(14, 14), pack_pixel(space, kBlack)) << space;
        EXPECT_TRUE(s.GuardsIntact());
    }
}

TEST(Painter, ClipLimitsFillsToItsRectangles) {
    GuardedSurface s(20, 20, B_RGB32);
    Painter painter(s.surface());
    painter.SetClip({{0, 0, 4, 4}, {10, 10, 12, 11}});
    // The fill meets the first clip rectangle in 2 to 4 and the second in 10 to 11 on both axes.
    // Column 12 is inside the clip but outside the fill, and the gap between the two stays
    // untouched.
    painter.FillRect(BRect(2, 2, 11, 11), kRed);
    PixelSet want = box(2, 2, 4, 4);
    PixelSet second = box(10, 10, 11, 11);
    want.insert(second.begin(), second.end());
    EXPECT_EQ(changed_pixels(s), want);
    // Clearing must bring back the whole surface, not the last clip.
    painter.ClearClip();
    painter.FillRect(BRect(0, 0, 19, 19), kRed);
    EXPECT_EQ(changed_pixels(s), box(0, 0, 19, 19));
}

TEST(Painter, StrokeRectDrawsOnlyTheOutline) {
    // Besides a normal frame there is a single column, a single row and a 2 by 2 square, where
    // opposite edges coincide or leave no interior.
    struct Case {
        BRect r;
    } cases[] = {{BRect(2, 3, 10, 8)}, {BRect(5, 5, 5, 12)}, {BRect(1, 1, 9, 1)}, {BRect(4, 4, 5, 5)}};
    for (const Case& c : cases) {
        GuardedSurface s(16, 16, B_RGB16);
        Painter painter(s.surface());
        painter.StrokeRect(c.r, kRed);
        PixelSet want;
        // Keeps the box pixels that lie on at least one edge. Being a set, it holds shared corners
        // once.
        for (auto p : box(int32(c.r.left), int32(c.r.top), int32(c.r.right), int32(c.r.bottom)))
            if (p.first == c.r.left || p.first == c.r.right || p.second == c.r.top || p.second == c.r.bottom)
                want.insert(p);
        EXPECT_EQ(changed_pixels(s), want) << c.r.left << "," << c.r.top;
    }
}

TEST(Painter, LinesIncludeBothEndsAndMatchTheirReverse) {
    // The count is the longer of the two distances plus one: from (1, 14) to (14, 3) the steps are
    // 13 and 11, giving 14 pixels. A line of zero length still draws its one point.
    struct Case {
        BPoint a, b;
        size_t pixels;
    } cases[] = {{{2, 5}, {12, 5}, 11},  {{4, 1}, {4, 14}, 14}, {{0, 0}, {9, 9}, 10},
                 {{1, 14}, {14, 3}, 14}, {{3, 2}, {8, 14}, 13}, {{7, 7}, {7, 7}, 1}};
    for (const Case& c : cases) {
        GuardedSurface forward(16, 16, B_CMAP8), backward(16, 16, B_CMAP8);
        Painter(forward.surface()).StrokeLine(c.a, c.b, kRed);
        Painter(backward.surface()).StrokeLine(c.b, c.a, kRed);
        PixelSet pixels = changed_pixels(forward);
        EXPECT_EQ(pixels.size(), c.pixels) << c.a.x << "," << c.a.y;
        EXPECT_TRUE(pixels.count({int32(c.a.x), int32(c.a.y)}));
        EXPECT_TRUE(pixels.count({int32(c.b.x), int32(c.b.y)}));
        // Swapping the ends must give the same pixels, so rounding at the halfway points may not
        // depend on the direction of travel.
        EXPECT_EQ(pixels, changed_pixels(backward));
        // One pixel per step of the longer axis: every pixel touches the next.
        for (auto [x, y] : pixels) {
            bool alone = true;
            // alone stays true only if each other pixel is more than one step away on some axis.
            // Diagonal neighbours count as touching, and the pixel itself is skipped.
            for (auto [u, v] : pixels)
                alone &= (u == x && v == y) || std::abs(u - x) > 1 || std::abs(v - y) > 1;
            EXPECT_TRUE(!alone || pixels.size() == 1);
        }
    }
}

// A clipped line is the unclipped line cut: clipping never moves its pixels.
TEST(Painter, ClippingALineKeepsItsPixels) {
    // Columns 8 to 11 lie between the first two rectangles, so a line can leave the clip and enter
    // it again. Restarting it from a rounded point at a clip edge would change its slope and shift
    // its pixels.
    const std::vector<clipping_rect> clip = {{0, 0, 7, 30}, {12, 5, 30, 9}, {20, 14, 25, 30}};
    struct Case {
        BPoint a, b;
    } cases[] = {
        {{-40, -13}, {70, 41}}, {{3, 29}, {29, 0}}, {{-1000, 7}, {1000, 12}}, {{22, -500}, {23, 500}}};
    for (const Case& c : cases) {
        GuardedSurface whole(31, 31, B_RGB32), clipped(31, 31, B_RGB32);
        // This line is cut as well, by the surface itself, because its ends may lie far outside
        // the 31 by 31 pixels.
        Painter(whole.surface()).StrokeLine(c.a, c.b, kRed);
        Painter painter(clipped.surface());
        painter.SetClip(clip);
        painter.StrokeLine(c.a, c.b, kRed);
        PixelSet want;
        for (auto [x, y] : changed_pixels(whole))
            for (const clipping_rect& r : clip)
                if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
                    want.insert({x, y});
        // Without this, a line that missed the clip would pass with two empty sets.
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(changed_pixels(clipped), want) << c.a.x << "," << c.a.y;
    }
}

TEST(Painter, EllipsesFillTheirBoxSymmetricallyAndOutlinesStayOnTheEdge) {
    struct Case {
        BRect r;
    } cases[] = {
        {BRect(2, 2, 21, 21)}, {BRect(1, 5, 24, 14)}, {BRect(10, 10, 12, 12)}, {BRect(3, 3, 15, 20)}};
    for (const Case& c : cases) {
        GuardedSurface filled(26, 26, B_RGB32), stroked(26, 26, B_RGB32);
        Painter(filled.surface()).FillEllipse(c.r, kRed);
        Painter(stroked.surface()).StrokeEllipse(c.r, kRed);
        PixelSet fill = changed_pixels(filled), ring = changed_pixels(stroked);
        const int32 l = int32(c.r.left), t = int32(c.r.top), r = int32(c.r.right), b = int32(c.r.bottom);
        // Both edges count, so a box from 2 to 21 is 20 wide.
        double w = r - l + 1, h = b - t + 1;
        // Boxes of four pixels or less on a side are too coarse for the area and corner rules: the
        // 3 by 3 case is expected to fill its corner.
        const bool large = w > 4 && h > 4;
        if (large) {
            // For the 20 by 20 box the ideal area is about 314 pixels, and the count may differ by
            // up to 24.
            EXPECT_NEAR(double(fill.size()), M_PI * w * h / 4, 0.06 * w * h) << l << "," << t;
        }
        for (auto [x, y] : fill) {
            EXPECT_TRUE(x >= l && x <= r && y >= t && y <= b);
            // l + r - x mirrors a column within the box: with edges 2 and 21, column 5 pairs with
            // 18. The same is done for rows.
            EXPECT_TRUE(fill.count({l + r - x, y}) && fill.count({x, t + b - y})) << x << "," << y;
        }
        // Every row of the box is reached; the corners of a large box are not.
        for (int32 y = t; y <= b; y++)
            EXPECT_TRUE(fill.count({(l + r) / 2, y}));
        // The count is 0 or 1 and large converts to the same values, so being unequal means the
        // corner is filled exactly when the box is small.
        EXPECT_NE(fill.count({l, t}), large);
        // The outline may not leave the filled shape, so stroking after filling adds no new
        // pixels.
        for (auto p : ring)
            EXPECT_TRUE(fill.count(p));
        if (large) {
            EXPECT_FALSE(ring.count({(l + r) / 2, (t + b) / 2}));
            EXPECT_LT(ring.size(), fill.size());
        }
        // The outline is closed: each of its rows has a pixel on either side.
        EXPECT_TRUE(ring.count({(l + r) / 2, t}) && ring.count({(l + r) / 2, b}));
        for (int32 y = t; y <= b; y++) {
            bool left = false, right = false;
            for (int32 x = l; x <= r; x++) {
                // The halves meet at the middle. For columns 2 to 21 they are 2 to 11 and 12 to
                // 21; for 10 to 12 both include column 11, so a lone centre pixel can close a row
                // on both sides.
                left |= x <= (l + r) / 2 && ring.count({x, y}) > 0;
                right |= x >= (l + r + 1) / 2 && ring.count({x, y}) > 0;
            }
            EXPECT_TRUE(left && right) << "row " << y;
        }
    }
}

TEST(Painter, DrawPixelsConvertsEverySpaceFaithfully) {
    GuardedSurface source(16, 8, B_RGB32);
    // The gradient varies each channel without wrapping: red reaches 240, green 224, and blue
    // falls from 255 to 135. A swapped channel or axis would therefore show.
    for (int32 y = 0; y < 8; y++)
        for (int32 x = 0; x < 16; x++)
            write_pixel(source.surface().Row(y), x, B_RGB32,
                        pack_pixel(B_RGB32, make_color(uint8(x * 16), uint8(y * 32), uint8(255 - x * 8))));
    for (color_space space : kSpaces) {
        GuardedSurface target(20, 12, space);
        Painter painter(target.surface());
        painter.SetOrigin(2, 1);
        painter.DrawPixels(source.surface(), BRect(0, 0, 15, 7), BRect(0, 0, 15, 7));
        // The origin moves the copy by (2, 1), and each pixel must equal the source colour packed
        // directly for the target space.
        for (int32 y = 0; y < 8; y++)
            for (int32 x = 0; x < 16; x++)
                ASSERT_EQ(target.Pixel(x + 2, y + 1), pack_pixel(space, source.Color(x, y)))
                    << space << " " << x << "," << y;
        EXPECT_TRUE(target.GuardsIntact());
    }
}

TEST(Painter, DrawPixelsScalesNearestNeighbour) {
    GuardedSurface source(4, 4, B_CMAP8);
    // The values run from 1 to 16 without repeats, so each result pixel reveals which source pixel
    // it came from.
    for (int32 y = 0; y < 4; y++)
        for (int32 x = 0; x < 4; x++)
            write_pixel(source.surface().Row(y), x, B_CMAP8, uint32(1 + x + 4 * y));
    // Doubled: each source pixel becomes a 2 x 2 block.
    GuardedSurface big(8, 8, B_CMAP8);
    Painter(big.surface()).DrawPixels(source.surface(), BRect(0, 0, 3, 3), BRect(0, 0, 7, 7));
    for (int32 y = 0; y < 8; y++)
        for (int32 x = 0; x < 8; x++)
            EXPECT_EQ(big.Pixel(x, y), source.Pixel(x / 2, y / 2)) << x << "," << y;
    // Halved: every other pixel, the ones under the destination's centres.
    GuardedSurface small(2, 2, B_CMAP8);
    // Sampling at pixel centres gives (0 + 0.5) * 2 = 1 and (1 + 0.5) * 2 = 3, so the odd source
    // pixels are taken.
    Painter(small.surface()).DrawPixels(source.surface(), BRect(0, 0, 3, 3), BRect(0, 0, 1, 1));
    for (int32 y = 0; y < 2; y++)
        for (int32 x = 0; x < 2; x++)
            EXPECT_EQ(small.Pixel(x, y), source.Pixel(2 * x + 1, 2 * y + 1));
    // A source rectangle reaching outside the source draws only what exists.
    GuardedSurface part(6, 6, B_CMAP8);
    // Both rectangles are 6 by 6, so nothing is scaled and source (0, 0) lands on (2, 2). Cutting
    // the source without moving the destination along would stretch or shift the picture.
    Painter(part.surface()).DrawPixels(source.surface(), BRect(-2, -2, 3, 3), BRect(0, 0, 5, 5));
    EXPECT_EQ(changed_pixels(part), box(2, 2, 5, 5));
    EXPECT_EQ(part.Pixel(2, 2), source.Pixel(0, 0));
}

TEST(Painter, BlitCopiesBytesAndScrollsWithinOneSurface) {
    for (color_space space : kSpaces) {
        GuardedSurface s(12, 12, space);
        for (int32 y = 0; y < 12; y++)
            for (int32 x = 0; x < 12; x++)
                write_pixel(s.surface().Row(y), x, space,
                            pack_pixel(space, make_color(uint8(x * 20), uint8(y * 20), 99)));
        // Keeps a copy of the picture from before the scroll. It is made with Blit too, so the
        // loop after it confirms the copy before it is used as the reference.
        GuardedSurface before(12, 12, space);
        Painter(before.surface()).Blit(s.surface(), 0, 0, 0, 0, 12, 12);
        for (int32 y = 0; y < 12; y++)
            for (int32 x = 0; x < 12; x++)
                ASSERT_EQ(before.Pixel(x, y), s.Pixel(x, y));
        // Scroll down and right by (2, 3) through a clip of two rectangles.
        Painter painter(s.surface());
        // The split makes the order of work matter. Destination rows 7 to 11 read source rows 4 to
        // 8, and rows 4 to 6 lie in the first rectangle: copying that one first would overwrite
        // them before they are read.
        painter.SetClip({{0, 0, 11, 6}, {0, 7, 11, 11}});
        // The moved square reaches past the right and bottom edges, so its last two columns and
        // three rows are dropped.
        painter.Blit(s.surface(), 0, 0, 2, 3, 12, 12);
        for (int32 y = 0; y < 12; y++)
            for (int32 x = 0; x < 12; x++) {
                // The strip uncovered at the top and left keeps its old pixels, since a blit does
                // not clear what it leaves behind.
                uint32 want = (x >= 2 && y >= 3) ? before.Pixel(x - 2, y - 3) : before.Pixel(x, y);
                ASSERT_EQ(s.Pixel(x, y), want) << space << " " << x << "," << y;
            }
        EXPECT_TRUE(s.GuardsIntact());
    }
}
