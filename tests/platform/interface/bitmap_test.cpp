#include <gtest/gtest.h>

#include <type_traits>

#include "platform/graphics/Palette.h"
#include "platform/graphics/PixelFormat.h"
#include "platform/interface/Bitmap.h"

namespace {

static_assert(!std::is_copy_constructible_v<BBitmap>);

struct SpaceCase {
    color_space space;
    int32 bytesPerPixel;
};

class BitmapSpaceTest : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(BitmapSpaceTest, RowsArePackedWithoutPadding) {
    // 641 pixels wide: odd, so padding to any word would show.
    BBitmap bitmap(BRect(0, 0, 640, 2), GetParam().space);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    EXPECT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.ColorSpace(), GetParam().space);
    EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, 640, 2));
    EXPECT_EQ(bitmap.BytesPerRow(), 641 * GetParam().bytesPerPixel);
    EXPECT_EQ(bitmap.BitsLength(), 641 * 3 * GetParam().bytesPerPixel);
    const auto* bits = static_cast<const uint8*>(bitmap.Bits());
    ASSERT_NE(bits, nullptr);
    for (int32 i = 0; i < bitmap.BitsLength(); i++)
        ASSERT_EQ(bits[i], 0) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Spaces, BitmapSpaceTest,
                         ::testing::Values(SpaceCase{B_CMAP8, 1}, SpaceCase{B_RGB15, 2},
                                           SpaceCase{B_RGBA15, 2}, SpaceCase{B_RGB16, 2},
                                           SpaceCase{B_RGB32, 4}));

TEST(BitmapTest, UnusableBoundsOrSpacesGiveAnInvalidBitmap) {
    struct Case {
        BRect bounds;
        color_space space;
    };
    const Case cases[] = {
        {BRect(0, 0, -1, 10), B_RGB32},        {BRect(10, 10, 5, 20), B_CMAP8},
        {BRect(0, 0, 9, 9), B_NO_COLOR_SPACE}, {BRect(0, 0, 9, 9), color_space(0x7777)},
        {BRect(0, 0, 1e9f, 1e9f), B_RGB32},
    };
    for (const Case& c : cases) {
        BBitmap bitmap(c.bounds, c.space);
        EXPECT_EQ(bitmap.InitCheck(), B_BAD_VALUE);
        EXPECT_FALSE(bitmap.IsValid());
        EXPECT_EQ(bitmap.Bits(), nullptr);
        EXPECT_EQ(bitmap.BitsLength(), 0);
    }
}

TEST(BitmapTest, BoundsNeedNotStartAtZero) {
    BBitmap bitmap(BRect(100, 50, 739, 529), B_RGB16);
    EXPECT_EQ(bitmap.BytesPerRow(), 640 * 2);
    EXPECT_EQ(bitmap.BitsLength(), 640 * 480 * 2);
}

TEST(BitmapTest, SetBitsCopiesOrConverts) {
    BBitmap cmap(BRect(0, 0, 3, 0), B_CMAP8);
    const uint32 xrgb[2] = {0xffff0000u, 0xff000000u};
    cmap.SetBits(xrgb, sizeof xrgb, 1, B_RGB32);
    const auto* bits = static_cast<const uint8*>(cmap.Bits());
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[1], palette_index_for_color(255, 0, 0));
    EXPECT_EQ(bits[2], 0); // black is entry 0
    EXPECT_EQ(bits[3], 0);
    const uint8 raw[6] = {1, 2, 3, 4, 5, 6};
    cmap.SetBits(raw, sizeof raw, 0, B_CMAP8); // only what fits
    EXPECT_EQ(bits[3], 4);
}

} // namespace
