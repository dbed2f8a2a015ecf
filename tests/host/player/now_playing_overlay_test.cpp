// What full screen shows of the song: a translucent box in the bottom left
// corner with the name and the place drawn in white by the platform's fonts.
#include "host/player/now_playing_overlay.h"

#include <gtest/gtest.h>

#include "platform/graphics/FontEngine.h"

namespace vxplay {
namespace {

// Pixels of the box that the text made brighter than the box itself, and
// whether every pixel is grey (the same red, green and blue) with an alpha.
struct Look {
    size_t lit = 0;
    bool grey = true;
    bool opaqueEnough = true; // nothing more see-through than the box
};

Look LookAt(const ScreenOverlay& overlay) {
    Look look;
    const uint32 box = overlay.argb[0];
    for (uint32 pixel : overlay.argb) {
        const uint32 r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        look.lit += r > 0;
        look.grey = look.grey && r == g && g == b;
        look.opaqueEnough = look.opaqueEnough && pixel >> 24 >= box >> 24;
    }
    return look;
}

TEST(NowPlayingOverlay, ABoxInTheBottomLeftCornerWithTheTextInWhite) {
    const ScreenOverlay overlay =
        NowPlayingOverlay("Someone - Wave", "2/5    1:23 / 4:56", 1920, 1080, 123456);
    ASSERT_TRUE(overlay.IsValid());
    EXPECT_EQ(overlay.hideAt, 123456);
    EXPECT_GT(overlay.where.x, 0);
    EXPECT_EQ(overlay.where.y + float(overlay.height), 1080 - overlay.where.x) << "the same margin below";
    // Wide enough for the name in the title's font, far from the whole screen.
    FontSpec title = bold_font_spec();
    title.size = 28;
    EXPECT_GE(float(overlay.width), string_width("Someone - Wave", title));
    EXPECT_LT(overlay.width, 960);
    const uint32 box = overlay.argb[0];
    EXPECT_EQ(box & 0xFFFFFF, 0u) << "the box is black";
    EXPECT_GT(box >> 24, 0u);
    EXPECT_LT(box >> 24, 255u) << "the picture shows through the box";
    const Look look = LookAt(overlay);
    EXPECT_GT(look.lit, 200u) << "the text is drawn";
    EXPECT_TRUE(look.grey) << "white text on black";
    EXPECT_TRUE(look.opaqueEnough);
    // Another song, another picture.
    EXPECT_NE(NowPlayingOverlay("Other", "2/5    1:23 / 4:56", 1920, 1080, 0).argb, overlay.argb);
}

TEST(NowPlayingOverlay, ALongNameIsCutToTheScreenAndATinyScreenGetsNone) {
    const std::string longName(400, 'W');
    const ScreenOverlay cut = NowPlayingOverlay(longName, "1/1", 640, 480, 0);
    ASSERT_TRUE(cut.IsValid());
    EXPECT_LE(cut.where.x + float(cut.width), 640 - cut.where.x) << "past the right margin";
    const ScreenOverlay empty = NowPlayingOverlay("", "live", 640, 480, 0);
    EXPECT_TRUE(empty.IsValid()) << "an empty name shows '-'";
    for (auto [width, height] : {std::pair{60, 480}, std::pair{640, 60}, std::pair{0, 0}})
        EXPECT_FALSE(NowPlayingOverlay("Wave", "1/1", width, height, 0).IsValid()) << width << "x" << height;
}

} // namespace
} // namespace vxplay
