// Every screen colour space, through the whole road: views drawn in windows,
// composited into the frame buffer, converted for the screenshot.
#include "platform/graphics/PixelFormat.h"
#include "platform/graphics/PngWriter.h"
#include "platform/interface/Screen.h"
#include "tests/platform/server/server_fixture.h"

namespace {

// The name ends up in both the test name and the screenshot's file name, so it has to be unique
// and made only of characters gtest accepts in a test name.
struct SpaceCase {
    color_space space;
    const char* name;
};

class ColorSpaceTest : public ServerTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(ColorSpaceTest, ColoursRoundTripThroughTheScreenshot) {
    const color_space space = GetParam().space;
    UseScreen(320, 240, space);
    EXPECT_EQ(BScreen().ColorSpace(), space);
    const rgb_color colours[] = {{255, 0, 0, 255},    {0, 255, 0, 255},   {0, 0, 255, 255},
                                 {200, 120, 40, 255}, {17, 99, 201, 255}, {255, 255, 255, 255}};
    auto* window = new BWindow(BRect(20, 40, 259, 119), "Colours", B_TITLED_WINDOW, 0);
    window->Lock();
    int32 x = 0;
    // Swatches are 30 pixels wide and start 40 apart, so the sixth covers 200 to 229 and still
    // fits the 240-pixel content.
    for (const rgb_color& c : colours) {
        window->AddChild(new SolidView(BRect(float(x), 0, float(x + 29), 79), "swatch", c));
        x += 40;
    }
    window->Unlock();
    window->Show();
    const std::string path = ::testing::TempDir() + "colours_" + GetParam().name + ".png";
    ASSERT_EQ(automation->Screenshot(path.c_str()), B_OK);
    std::vector<uint8> rgb;
    int32 width, height;
    ASSERT_EQ(read_png_rgb24(path.c_str(), &rgb, &width, &height), B_OK);
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 240);
    x = 0;
    for (const rgb_color& c : colours) {
        // Narrow formats lose colour bits, so the expected value takes the same pack and unpack
        // steps instead of being the colour as drawn.
        const rgb_color expected = unpack_pixel(space, pack_pixel(space, c));
        // Row 80 is 40 below the content's top, and the column is 15 into the swatch, clear of its
        // edges. For the second swatch x is 40, giving column 75 and byte offset (80 * 320 + 75) *
        // 3 = 77025.
        const uint8* p = rgb.data() + (size_t(80) * size_t(width) + size_t(20 + x + 15)) * 3;
        EXPECT_EQ(make_color(p[0], p[1], p[2]), expected) << "colour " << x / 40;
        x += 40;
    }
    // The desktop too, away from the window.
    const rgb_color desktop = unpack_pixel(space, pack_pixel(space, BScreen().DesktopColor()));
    // The first three bytes are screen pixel (0, 0), left of and above the window's content at
    // (20, 40).
    EXPECT_EQ(make_color(rgb[0], rgb[1], rgb[2]), desktop);
    quit_window(window);
}

INSTANTIATE_TEST_SUITE_P(Spaces, ColorSpaceTest,
                         ::testing::Values(SpaceCase{B_CMAP8, "cmap8"}, SpaceCase{B_RGB15, "rgb15"},
                                           SpaceCase{B_RGBA15, "rgba15"}, SpaceCase{B_RGB16, "rgb16"},
                                           SpaceCase{B_RGB32, "rgb32"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
