// Shrinking the screen for a small display: averages, so that a one-pixel
// line or stroke of text never vanishes between two kept columns.
#include "platform/backends/sdl/ScreenScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

uint32 Grey(uint32 level) {
    return (level << 16) | (level << 8) | level;
}

struct Picture {
    int32 width, height;
    std::vector<uint32> pixels;
    Picture(int32 w, int32 h, uint32 fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint32& At(int32 x, int32 y) { return pixels[size_t(y) * width + x]; }
};

Picture Shrink(const Picture& from, int32 width, int32 height) {
    Picture to(width, height, 0xdeadbeef);
    ScreenScaler scaler;
    scaler.Prepare(from.width, from.height, width, height);
    scaler.Scale(from.pixels.data(), from.width, to.pixels.data(), to.width);
    return to;
}

TEST(ScreenScaler, AFlatColourStaysExactAtEverySize) {
    const uint32 colours[] = {0x000000, 0xffffff, 0x123456, 0xff8000};
    const std::pair<int32, int32> sizes[] = {{1024, 768}, {800, 600}, {1023, 767}, {333, 250}, {1, 1}};
    for (uint32 colour : colours) {
        Picture flat(1024, 768, colour);
        for (const auto& [w, h] : sizes) {
            Picture shrunk = Shrink(flat, w, h);
            size_t wrong = 0;
            for (uint32 pixel : shrunk.pixels)
                wrong += pixel != colour;
            EXPECT_EQ(wrong, 0u) << std::hex << colour << std::dec << " at " << w << "x" << h;
        }
    }
}

// Thin white lines on black, one pixel wide, every few pixels: at 1024 to
// 800 dropping columns loses some lines whole; averaging keeps every one
// visible, with the light they had.
TEST(ScreenScaler, ThinLinesStayVisibleAndKeepTheirLight) {
    for (int32 spacing : {3, 4, 7}) {
        SCOPED_TRACE(spacing);
        Picture lines(1024, 32);
        for (int32 y = 0; y < 32; y++)
            for (int32 x = 0; x < 1024; x += spacing)
                lines.At(x, y) = Grey(255);
        Picture shrunk = Shrink(lines, 800, 25);
        // Every source line shows in one of the (at most two) target
        // columns it falls into, with at least half of its light there.
        int32 lost = 0;
        for (int32 x = 0; x < 1024; x += spacing) {
            int32 target = x * 800 / 1024;
            uint32 shown = shrunk.At(target, 12) & 0xff;
            if (target + 1 < 800)
                shown = std::max(shown, shrunk.At(target + 1, 12) & 0xff);
            lost += shown < 255 * 800 / 1024 / 2;
        }
        EXPECT_EQ(lost, 0);
        // The whole row carries the same light, to rounding.
        double before = 0, after = 0;
        for (int32 x = 0; x < 1024; x++)
            before += lines.At(x, 12) & 0xff;
        for (int32 x = 0; x < 800; x++)
            after += shrunk.At(x, 12) & 0xff;
        EXPECT_NEAR(after * 1024 / 800, before, before * 0.01);
    }
}

TEST(ScreenScaler, TheSameSizeCopiesAndChannelsStayApart) {
    Picture picture(64, 48);
    for (int32 y = 0; y < 48; y++)
        for (int32 x = 0; x < 64; x++)
            picture.At(x, y) = (uint32(x * 4) << 16) | (uint32(y * 5) << 8) | uint32((x + y) & 0xff);
    EXPECT_EQ(Shrink(picture, 64, 48).pixels, picture.pixels);
    // Halving averages each two by two square, channel by channel.
    Picture half = Shrink(picture, 32, 24);
    for (int32 y = 0; y < 24; y++)
        for (int32 x = 0; x < 32; x++) {
            uint32 pixel = half.At(x, y);
            EXPECT_EQ(pixel >> 16, uint32(x * 8 + 2)) << x << "," << y;
            EXPECT_EQ((pixel >> 8) & 0xff, uint32(y * 10 + 3)) << x << "," << y; // 10y + 2.5, rounded up
            EXPECT_EQ(pixel & 0xff, uint32(2 * (x + y) + 1)) << x << "," << y;
        }
}

} // namespace
