// Two overlapping decorated windows with titles and text: the picture of the
// docs, checked by structure (fonts decide the exact pixels). Set
// VX_SCREENSHOT_DIR to keep the PNG.
#include <cstdlib>

#include "platform/graphics/PngWriter.h"
#include "platform/interface/InterfaceDefs.h"
#include "tests/platform/server/server_fixture.h"

namespace {

class TextView : public BView {
public:
    TextView(BRect frame, std::vector<std::string> lines, rgb_color background)
        : BView(frame, "text", B_FOLLOW_ALL, B_WILL_DRAW), fLines(std::move(lines)) {
        SetViewColor(background);
        SetLowColor(background);
    }
    void Draw(BRect) override {
        SetHighColor(0, 0, 0);
        float y = 24;
        for (const std::string& line : fLines) {
            DrawString(line.c_str(), BPoint(12, y));
            y += 18;
        }
        SetHighColor(0, 102, 204);
        StrokeRect(Bounds().InsetByCopy(4, 4));
    }

private:
    std::vector<std::string> fLines;
};

BWindow* text_window(BRect frame, const char* title, std::vector<std::string> lines, rgb_color background) {
    auto* window = new BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE);
    window->Lock();
    window->AddChild(new TextView(window->Bounds(), std::move(lines), background));
    window->Unlock();
    window->Show();
    return window;
}

using ScreenshotTest = ServerTest;

TEST_F(ScreenshotTest, TwoOverlappingDecoratedWindows) {
    UseScreen(640, 400, B_RGB32);
    BWindow* back = text_window(BRect(40, 60, 379, 259), "Control Panel",
                                {"Available plug-ins:", "  bivane", "  flarion"}, make_color(255, 255, 255));
    BWindow* front =
        text_window(BRect(220, 160, 579, 339), "FFT Window",
                    {"The window in front hides", "part of the one behind,", "decoration included."},
                    ui_color(B_PANEL_BACKGROUND_COLOR));
    ASSERT_EQ(automation->WaitForIdle(), B_OK);

    std::vector<uint8> rgb;
    int32 width, height;
    ASSERT_EQ(automation->ReadScreen(&rgb, &width, &height), B_OK);
    auto at = [&](BPoint p) {
        const uint8* px = rgb.data() + (size_t(p.y) * size_t(width) + size_t(p.x)) * 3;
        return make_color(px[0], px[1], px[2]);
    };
    // The front window's tab is the active one, the other's is not.
    const BRect frontTab = automation->TabFrame(front);
    const BRect backTab = automation->TabFrame(back);
    EXPECT_EQ(at(BPoint(frontTab.right - 3, frontTab.top + 3)), ui_color(B_WINDOW_TAB_COLOR));
    EXPECT_EQ(at(BPoint(backTab.right - 3, backTab.top + 3)), ui_color(B_INACTIVE_WINDOW_TAB_COLOR));
    // Each tab holds its title: dark pixels right of the close box.
    auto dark_in = [&](BRect r) {
        int count = 0;
        for (float y = r.top; y <= r.bottom; y++) {
            for (float x = r.left; x <= r.right; x++) {
                const rgb_color c = at(BPoint(x, y));
                count += c.red < 80 && c.green < 80 && c.blue < 80;
            }
        }
        return count;
    };
    for (BWindow* window : {back, front}) {
        const BRect tab = automation->TabFrame(window);
        const BRect close = automation->CloseBoxFrame(window);
        EXPECT_GT(dark_in(BRect(close.right + 4, tab.top + 3, tab.right - 4, tab.bottom - 3)), 20);
    }
    // The back window shows only where the front one does not cover it.
    EXPECT_EQ(at(BPoint(230, 200)), ui_color(B_PANEL_BACKGROUND_COLOR));
    EXPECT_EQ(at(BPoint(370, 70)), make_color(255, 255, 255));
    EXPECT_EQ(at(BPoint(620, 20)), ui_color(B_DESKTOP_COLOR));

    // A window shot shows the window alone, also where another one covers it.
    const std::string shot = ::testing::TempDir() + "control_panel.png";
    ASSERT_EQ(automation->WindowShot("Control Panel", shot.c_str()), B_OK);
    std::vector<uint8> alone;
    int32 shotWidth, shotHeight;
    ASSERT_EQ(read_png_rgb24(shot.c_str(), &alone, &shotWidth, &shotHeight), B_OK);
    const BRect border = automation->BorderFrame(back);
    const BRect tab = automation->TabFrame(back);
    EXPECT_EQ(shotWidth, int32(border.Width()) + 1);
    EXPECT_EQ(shotHeight, int32(border.bottom - tab.top) + 1);
    const BPoint covered(230 - border.left, 200 - tab.top); // under the front window on the screen
    const uint8* px = alone.data() + (size_t(covered.y) * size_t(shotWidth) + size_t(covered.x)) * 3;
    EXPECT_EQ(make_color(px[0], px[1], px[2]), make_color(255, 255, 255));

    if (const char* dir = getenv("VX_SCREENSHOT_DIR")) {
        const std::string path = std::string(dir) + "/platform-windows.png";
        EXPECT_EQ(automation->Screenshot(path.c_str()), B_OK);
        EXPECT_EQ(automation->WindowShot("Control Panel", (std::string(dir) + "/control-panel.png").c_str()),
                  B_OK);
    }
    quit_window(front);
    quit_window(back);
}

} // namespace
