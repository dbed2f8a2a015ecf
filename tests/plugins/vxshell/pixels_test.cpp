// The shell's conversion of a 32-bit picture for the other colour spaces,
// against the packings worked out here and the screen's own palette look-up.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/interface/Screen.h"
#include "vxshell/Pixels.h"
#include "vxshell/Visual.h"

namespace {

// Every component value in every component, and a few thousand others.
std::vector<uint32_t> Colours() {
    std::vector<uint32_t> colours;
    for (uint32_t v = 0; v < 256; v++) {
        colours.push_back(v << 16);
        colours.push_back(v << 8);
        colours.push_back(v);
        colours.push_back((v << 16) | (v << 8) | v);
    }
    std::mt19937 random(9);
    for (int i = 0; i < 4000; i++)
        colours.push_back(random() & 0xFFFFFF);
    return colours;
}

TEST(ShellPixels, SixteenAndFifteenBitsKeepEachComponentsHighBits) {
    const auto colours = Colours();
    std::vector<uint16_t> rgb16(colours.size()), rgb15(colours.size()), rgba15(colours.size());
    ASSERT_TRUE(vxshell::ConvertFromRGB32(colours.data(), rgb16.data(), colours.size(), B_RGB16, nullptr));
    ASSERT_TRUE(vxshell::ConvertFromRGB32(colours.data(), rgb15.data(), colours.size(), B_RGB15, nullptr));
    ASSERT_TRUE(vxshell::ConvertFromRGB32(colours.data(), rgba15.data(), colours.size(), B_RGBA15, nullptr));
    for (size_t i = 0; i < colours.size(); i++) {
        const uint32_t r = (colours[i] >> 16) & 0xFF, g = (colours[i] >> 8) & 0xFF, b = colours[i] & 0xFF;
        EXPECT_EQ(rgb16[i], uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))) << std::hex << colours[i];
        EXPECT_EQ(rgb15[i], uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))) << std::hex << colours[i];
        EXPECT_EQ(rgba15[i], rgb15[i]);
    }
}

TEST(ShellPixels, EightBitsTakeTheScreensNearestIndex) {
    const auto colours = Colours();
    std::vector<uint8_t> indexes(colours.size());
    ASSERT_TRUE(vxshell::ConvertFromRGB32(colours.data(), indexes.data(), colours.size(), B_CMAP8,
                                          vxshell::PaletteTable()));
    const BScreen screen(B_MAIN_SCREEN_ID);
    for (size_t i = 0; i < colours.size(); i++) {
        const uint32_t c = colours[i];
        EXPECT_EQ(indexes[i], screen.IndexForColor(uint8(c >> 16), uint8(c >> 8), uint8(c), 255))
            << std::hex << c;
    }
}

TEST(ShellPixels, ThirtyTwoBitsAreCopiedAndOtherSpacesRefused) {
    const auto colours = Colours();
    std::vector<uint32_t> copy(colours.size());
    ASSERT_TRUE(vxshell::ConvertFromRGB32(colours.data(), copy.data(), colours.size(), B_RGB32, nullptr));
    EXPECT_EQ(copy, colours);
    for (color_space space : {B_RGB24, B_GRAY8, B_RGBA32, B_NO_COLOR_SPACE}) {
        std::vector<uint32_t> untouched(colours.size(), 0xA5A5A5A5);
        EXPECT_FALSE(
            vxshell::ConvertFromRGB32(colours.data(), untouched.data(), colours.size(), space, nullptr));
        EXPECT_EQ(untouched, std::vector<uint32_t>(colours.size(), 0xA5A5A5A5));
        EXPECT_EQ(vxshell::BytesPerPixel(space), 0);
    }
    EXPECT_FALSE(vxshell::ConvertFromRGB32(colours.data(), copy.data(), colours.size(), B_CMAP8, nullptr))
        << "8 bits without a palette";
}

// A visual that draws only 32-bit pictures is drawn in every space through
// the conversion, and refused in the others.
class Gradient : public vxshell::Visual {
public:
    void DrawRGB32(uint32* pixels, vxshell::Size size, const vxshell::Block&, uint32 color) override {
        for (size_t i = 0; i < size.Pixels(); i++)
            pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF & ~(color & 0xFF);
    }
};

TEST(ShellVisual, TheDefaultDrawConvertsTheThirtyTwoBitPicture) {
    Gradient visual;
    const vxshell::Size size{80, 60};
    std::vector<uint32_t> reference(size.Pixels()), scratch(size.Pixels());
    visual.DrawRGB32(reference.data(), size, {}, 0xFFFFFF00);
    for (color_space space : {B_CMAP8, B_RGB15, B_RGBA15, B_RGB16, B_RGB32}) {
        const size_t bytes = size.Pixels() * size_t(vxshell::BytesPerPixel(space));
        std::vector<uint8_t> drawn(bytes + 16, 0xEE), expected(bytes + 16, 0xEE);
        ASSERT_TRUE(visual.Draw({drawn.data(), size, space}, {}, 0xFFFFFF00, scratch.data())) << space;
        vxshell::ConvertFromRGB32(reference.data(), expected.data(), size.Pixels(), space,
                                  vxshell::PaletteTable());
        EXPECT_EQ(drawn, expected) << space << ": the region exactly, nothing past it";
    }
    std::vector<uint8_t> other(size.Pixels() * 3, 0);
    EXPECT_FALSE(visual.Draw({other.data(), size, B_RGB24}, {}, 0xFFFFFF00, scratch.data()));
}

} // namespace
