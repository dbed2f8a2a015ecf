#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/Palette.h"
#include "platform/graphics/PixelFormat.h"

namespace {

struct Precision {
    color_space space;
    int red, green, blue; // largest error per channel after a round trip
};

const Precision kPrecisions[] = {
    {B_RGB15, 7, 7, 7}, {B_RGBA15, 7, 7, 7}, {B_RGB16, 7, 3, 7}, {B_RGB24, 0, 0, 0}, {B_RGB32, 0, 0, 0},
};

std::vector<rgb_color> sample_colors() {
    std::vector<rgb_color> colors;
    for (int r = 0; r < 256; r += 17)
        for (int g = 3; g < 256; g += 23)
            for (int b = 5; b < 256; b += 29)
                colors.push_back(make_color(uint8(r), uint8(g), uint8(b)));
    colors.push_back(make_color(255, 255, 255));
    return colors;
}

} // namespace

TEST(PixelFormat, PackThenUnpackKeepsEachSpacesPrecision) {
    for (const Precision& p : kPrecisions) {
        for (rgb_color c : sample_colors()) {
            rgb_color back = unpack_pixel(p.space, pack_pixel(p.space, c));
            EXPECT_LE(std::abs(back.red - c.red), p.red) << p.space;
            EXPECT_LE(std::abs(back.green - c.green), p.green) << p.space;
            EXPECT_LE(std::abs(back.blue - c.blue), p.blue) << p.space;
            EXPECT_EQ(back.alpha, 255);
        }
        // The extremes survive exactly.
        EXPECT_EQ(unpack_pixel(p.space, pack_pixel(p.space, make_color(255, 255, 255))),
                  make_color(255, 255, 255));
        EXPECT_EQ(unpack_pixel(p.space, pack_pixel(p.space, make_color(0, 0, 0))), make_color(0, 0, 0));
    }
}

TEST(PixelFormat, EverySixteenBitValueSurvivesUnpackThenPack) {
    for (uint32 v = 0; v < 0x10000; v++) {
        ASSERT_EQ(pack_pixel(B_RGB16, unpack_pixel(B_RGB16, v)), v);
        ASSERT_EQ(pack_pixel(B_RGB15, unpack_pixel(B_RGB15, v)), v & 0x7FFF);
        ASSERT_EQ(pack_pixel(B_RGBA15, unpack_pixel(B_RGBA15, v)), v | 0x8000);
    }
}

TEST(PixelFormat, EightBitPixelsArePaletteIndices) {
    for (int i = 0; i < B_PALETTE_SIZE; i++)
        EXPECT_EQ(unpack_pixel(B_CMAP8, uint32(i)), system_palette()[i]);
    for (rgb_color c : sample_colors())
        EXPECT_EQ(pack_pixel(B_CMAP8, c), palette_index_for_color(c.red, c.green, c.blue));
}

// What a screenshot makes of raw pixels as the plug-ins and the screen store them.
TEST(PixelFormat, RowConversionGivesTheColoursTheBytesStandFor) {
    struct Case {
        color_space space;
        std::vector<uint8> bytes; // two pixels
        uint8 rgb[6];
    } cases[] = {
        {B_CMAP8, {0, 215}, {0, 0, 0, 255, 255, 255}},
        {B_RGB16, {0x00, 0xF8, 0xE0, 0x07}, {255, 0, 0, 0, 255, 0}},
        {B_RGB16, {0x1F, 0x00, 0x10, 0x84}, {0, 0, 255, 132, 130, 132}},
        {B_RGB15, {0x00, 0x7C, 0xE0, 0x03}, {255, 0, 0, 0, 255, 0}},
        {B_RGBA15, {0x1F, 0x80, 0xFF, 0xFF}, {0, 0, 255, 255, 255, 255}},
        {B_RGB32, {0x56, 0x34, 0x12, 0x00, 0x01, 0x02, 0x03, 0xFF}, {0x12, 0x34, 0x56, 3, 2, 1}},
        {B_RGB24, {0x56, 0x34, 0x12, 0x03, 0x02, 0x01}, {0x12, 0x34, 0x56, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        uint8 rgb[6] = {};
        convert_row_to_rgb24(c.bytes.data(), c.space, 2, rgb);
        EXPECT_EQ(std::memcmp(rgb, c.rgb, 6), 0) << c.space;
        uint32 xrgb[2] = {};
        convert_row_to_xrgb32(c.bytes.data(), c.space, 2, xrgb);
        for (int i = 0; i < 2; i++) {
            uint32 want = 0xFF000000u | (c.rgb[3 * i] << 16) | (c.rgb[3 * i + 1] << 8) | c.rgb[3 * i + 2];
            EXPECT_EQ(xrgb[i], want) << c.space << " pixel " << i;
        }
    }
}

TEST(PixelFormat, ThirtyTwoBitPixelsAreStoredBlueGreenRedAlpha) {
    uint8 row[8] = {};
    write_pixel(row, 1, B_RGB32, pack_pixel(B_RGB32, make_color(0x12, 0x34, 0x56)));
    const uint8 want[8] = {0, 0, 0, 0, 0x56, 0x34, 0x12, 0xFF};
    EXPECT_EQ(std::memcmp(row, want, 8), 0);
    EXPECT_EQ(read_pixel(row, 1, B_RGB32), 0xFF123456u);
}

// Writes touch only their own pixel's bytes, at any alignment.
TEST(PixelFormat, WritesStayInTheirPixel) {
    const color_space spaces[] = {B_CMAP8, B_GRAY8, B_RGB15, B_RGBA15, B_RGB16, B_RGB24, B_RGB32, B_RGBA32};
    for (color_space space : spaces) {
        int bpp = bytes_per_pixel(space);
        for (int x = 0; x < 4; x++) {
            std::vector<uint8> row(8 * 4, 0xA5);
            write_pixel(row.data(), x, space, 0);
            for (int i = 0; i < int(row.size()); i++) {
                bool inside = i >= x * bpp && i < (x + 1) * bpp;
                EXPECT_EQ(row[i], inside ? 0 : 0xA5) << space << " x " << x << " byte " << i;
            }
            EXPECT_EQ(read_pixel(row.data(), x, space), 0u);
        }
        std::vector<uint8> row(8 * 4, 0xA5);
        fill_pixels(row.data(), 1, 2, space, 0);
        for (int i = 0; i < int(row.size()); i++)
            EXPECT_EQ(row[i], (i >= bpp && i < 3 * bpp) ? 0 : 0xA5) << space << " byte " << i;
    }
}

TEST(PixelFormat, UnknownSpacesAreNeverWrittenAndReadAsBlack) {
    for (color_space space : {B_NO_COLOR_SPACE, color_space(0x1234), color_space(-1)}) {
        EXPECT_FALSE(is_supported_color_space(space));
        EXPECT_EQ(pack_pixel(space, make_color(255, 255, 255)), 0u);
        EXPECT_EQ(unpack_pixel(space, 0xFFFFFFFF), make_color(0, 0, 0));
        uint8 row[16];
        std::memset(row, 0xA5, sizeof row);
        write_pixel(row, 1, space, 0);
        fill_pixels(row, 0, 4, space, 0);
        uint32 xrgb[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        convert_row_from_xrgb32(xrgb, 4, space, row);
        for (uint8 b : row)
            EXPECT_EQ(b, 0xA5);
        EXPECT_EQ(read_pixel(row, 1, space), 0u);
        uint8 rgb[12];
        convert_row_to_rgb24(row, space, 4, rgb);
        for (uint8 b : rgb)
            EXPECT_EQ(b, 0);
    }
}

// Every pixel of a row of any deep space converts as its own read and
// unpack say, whatever its bytes (the alpha only kept where there is one).
TEST(PixelFormat, RowConversionToWordsMatchesThePixelByPixelMeaning) {
    const color_space spaces[] = {B_RGB24, B_RGB32, B_RGBA32, B_RGB16, B_CMAP8};
    for (color_space space : spaces) {
        const int32 width = 37;
        std::vector<uint8> row(size_t(width) * 4);
        for (size_t i = 0; i < row.size(); i++)
            row[i] = uint8(i * 151 + 29);
        std::vector<uint32> words(size_t(width) + 1, 0xDEADBEEF);
        convert_row_to_xrgb32(row.data(), space, width, words.data());
        for (int32 x = 0; x < width; x++) {
            rgb_color c = unpack_pixel(space, read_pixel(row.data(), x, space));
            uint32 alpha = space == B_RGBA32 ? c.alpha : 255;
            uint32 want = alpha << 24 | uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue;
            EXPECT_EQ(words[size_t(x)], want) << space << " pixel " << x;
        }
        EXPECT_EQ(words[size_t(width)], 0xDEADBEEF) << space << ": written past the row";
    }
}

TEST(PixelFormat, RowsConvertBackAndForthThroughWords) {
    const color_space spaces[] = {B_CMAP8, B_RGB15, B_RGBA15, B_RGB16, B_RGB32};
    for (color_space space : spaces) {
        std::vector<uint8> row(64 * 4);
        for (int x = 0; x < 64; x++)
            write_pixel(row.data(), x, space,
                        pack_pixel(space, make_color(uint8(x * 4), uint8(255 - x), 77)));
        std::vector<uint32> words(64);
        convert_row_to_xrgb32(row.data(), space, 64, words.data());
        std::vector<uint8> again(64 * 4);
        convert_row_from_xrgb32(words.data(), 64, space, again.data());
        EXPECT_EQ(std::memcmp(row.data(), again.data(), 64 * bytes_per_pixel(space)), 0) << space;
    }
}
