// Pictures of the panel's two pages and of a settings window, as a user sees
// them, kept in the build tree for the documentation; each is checked to be a
// picture of something drawn.

#include "tests/engine/panel/PanelTest.h"

#include <filesystem>

#include "platform/graphics/PngWriter.h"

namespace {

struct Picture {
    std::vector<uint8> rgb;
    int32 width = 0;
    int32 height = 0;
};

// The windows as they are on the screen, with their tabs and borders. (Taken from the
// whole screen, which shows the title in the tab.)
Picture shoot(Automation& robot, std::initializer_list<BWindow*> windows, const char* file) {
    std::filesystem::create_directories(VX_SCREENSHOT_DIR);
    const std::string path = std::string(VX_SCREENSHOT_DIR) + "/" + file;
    Picture screen;
    EXPECT_EQ(robot.ReadScreen(&screen.rgb, &screen.width, &screen.height), B_OK);
    BRect area = robot.BorderFrame(*windows.begin());
    for (BWindow* window : windows)
        area = area | robot.BorderFrame(window) | robot.TabFrame(window);
    area = area & BRect(0, 0, screen.width - 1, screen.height - 1);
    Picture picture;
    picture.width = area.IntegerWidth() + 1;
    picture.height = area.IntegerHeight() + 1;
    for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
        const uint8* row = &screen.rgb[(size_t(y) * screen.width + size_t(area.left)) * 3];
        picture.rgb.insert(picture.rgb.end(), row, row + size_t(picture.width) * 3);
    }
    EXPECT_EQ(write_png_rgb24(path.c_str(), picture.rgb.data(), picture.width, picture.height), B_OK) << file;
    // Something is drawn: not a single colour.
    bool varied = false;
    for (size_t i = 3; i < picture.rgb.size() && !varied; i++)
        varied = picture.rgb[i] != picture.rgb[i % 3];
    EXPECT_TRUE(varied) << file;
    return picture;
}

} // namespace

TEST_F(PanelTest, PicturesOfBothPagesAndASettingsWindow) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("fft-vivodadidid"), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("fft-flarion"), 0, 1));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-info"), -1, 0));
    BWindow* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);

    ClickRow(panel, "Available", "Bivane");
    const Picture dependant = shoot(Robot(), {panel}, "panel-dependant.png");

    ShowPage(panel, "Independant");
    ClickRow(panel, "Active", "Panel Info");
    const Picture independant = shoot(Robot(), {panel}, "panel-independant.png");
    EXPECT_EQ(dependant.width, independant.width);
    EXPECT_NE(dependant.rgb, independant.rgb) << "the second page looks like the first";

    ShowPage(panel, "Dependant");
    ClickRow(panel, "Active", "Bivane");
    ClickButton(panel, "Configure");
    BWindow* settings = Robot().FindWindow("Bivane");
    ASSERT_NE(settings, nullptr);
    // The settings window over the panel that opened it.
    const Picture window = shoot(Robot(), {panel, settings}, "settings-bivane.png");
    EXPECT_GT(window.height, dependant.height);
}
