#include <gtest/gtest.h>

#include <random>

#include "platform/graphics/Region.h"

namespace {

constexpr int32 kSide = 24;

// The same operations on a plain bitmap of a small area, as the reference.
struct Pixels {
    bool set[kSide][kSide] = {};
    void Apply(const clipping_rect& r, bool value) {
        for (int32 y = std::max(r.top, 0); y <= std::min(r.bottom, kSide - 1); y++)
            for (int32 x = std::max(r.left, 0); x <= std::min(r.right, kSide - 1); x++)
                set[y][x] = value;
    }
    void Keep(const clipping_rect& r) {
        for (int32 y = 0; y < kSide; y++)
            for (int32 x = 0; x < kSide; x++)
                set[y][x] = set[y][x] && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
    }
};

::testing::AssertionResult same(const RectRegion& region, const Pixels& pixels) {
    const auto& rects = region.Rects();
    for (size_t i = 0; i < rects.size(); i++) {
        if (RectRegion::IsEmpty(rects[i]))
            return ::testing::AssertionFailure() << "empty rectangle kept";
        for (size_t j = i + 1; j < rects.size(); j++) {
            if (RectRegion::Intersect(rects[i], rects[j], nullptr))
                return ::testing::AssertionFailure() << "rectangles " << i << " and " << j << " overlap";
        }
    }
    int64 count = 0;
    for (int32 y = 0; y < kSide; y++) {
        for (int32 x = 0; x < kSide; x++) {
            count += pixels.set[y][x];
            if (region.Contains(x, y) != pixels.set[y][x])
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
        }
    }
    if (region.Area() != count)
        return ::testing::AssertionFailure() << "area " << region.Area() << " for " << count << " pixels";
    return ::testing::AssertionSuccess();
}

TEST(RegionTest, RandomIncludesExcludesAndIntersectionsMatchAPixelMap) {
    std::mt19937 random(7);
    auto rect = [&] {
        std::uniform_int_distribution<int32> edge(-3, kSide + 2);
        int32 a = edge(random), b = edge(random), c = edge(random), d = edge(random);
        return clipping_rect{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
    };
    for (int round = 0; round < 200; round++) {
        RectRegion region;
        Pixels pixels;
        for (int step = 0; step < 12; step++) {
            const clipping_rect r = rect();
            switch (random() % 3) {
            case 0:
                region.Include(r);
                pixels.Apply(r, true);
                break;
            case 1:
                region.Exclude(r);
                pixels.Apply(r, false);
                break;
            default:
                if (step % 4 == 3) {
                    region.IntersectWith(r);
                    pixels.Keep(r);
                }
            }
            // Pixels outside the reference's area never get in: keep the region inside it.
            region.IntersectWith(clipping_rect{0, 0, kSide - 1, kSide - 1});
            ASSERT_TRUE(same(region, pixels)) << "round " << round << " step " << step;
        }
    }
}

TEST(RegionTest, EdgesAndConversions) {
    EXPECT_TRUE(RectRegion(clipping_rect{5, 5, 4, 9}).IsEmpty());
    EXPECT_EQ(RectRegion::ToPixels(BRect(100, 100, 739, 579)), (clipping_rect{100, 100, 739, 579}));
    EXPECT_TRUE(RectRegion::IsEmpty(RectRegion::ToPixels(BRect(10, 10, 5, 5))));
    RectRegion a(clipping_rect{0, 0, 9, 9});
    RectRegion b(clipping_rect{0, 0, 9, 4});
    b.Include(clipping_rect{0, 5, 9, 9});
    EXPECT_TRUE(a == b);
    EXPECT_EQ(b.Rects().size(), 1u); // neighbours sharing an edge are joined
    b.OffsetBy(3, -2);
    EXPECT_EQ(b.Bounds(), (clipping_rect{3, -2, 12, 7}));
    EXPECT_FALSE(a == b);
}

} // namespace
