// The player's view of the engine window: found by its title, put into and
// out of full screen with the engine's own 'FULL' (Escape and a video use
// that), and its picture read at the full-screen size.
#include "host/actions/engine_window.h"

#include <gtest/gtest.h>

#include "host/actions/script_runner.h"
#include "platform/game/DirectWindow.h"
#include "tests/platform/server/server_fixture.h"

namespace vxplay {
namespace {

// Stands in for the engine window: 'FULL' switches full screen, as the
// engine's f key does.
class FullScreenWindow final : public BDirectWindow {
public:
    FullScreenWindow()
        : BDirectWindow(BRect(100, 100, 419, 339), kEngineWindowTitle, B_TITLED_WINDOW,
                        B_NOT_RESIZABLE | B_NOT_ZOOMABLE) {}
    void MessageReceived(BMessage* message) override {
        if (message->what == make_type_code('F', 'U', 'L', 'L'))
            SetFullScreen(!IsFullScreen());
        else
            BDirectWindow::MessageReceived(message);
    }
};

class EngineWindowTest : public ServerTest {};

TEST_F(EngineWindowTest, FullScreenInAndOutAndThePictureAtTheFullScreenSize) {
    UseScreen(640, 480, B_RGB32, 800, 600);
    std::vector<uint8> rgb;
    // No engine window yet: a video gets black at its size.
    EXPECT_FALSE(EngineWindowShown());
    EXPECT_FALSE(SetEngineFullScreen(true));
    ASSERT_EQ(ReadEnginePicture(*automation, 800, 600, &rgb), "");
    EXPECT_EQ(rgb, std::vector<uint8>(800 * 600 * 3, 0));

    auto* engine = new FullScreenWindow;
    engine->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_TRUE(EngineWindowShown());
    EXPECT_FALSE(SetEngineFullScreen(false)) << "not in full screen: nothing to leave";
    // The first read switches it and answers black; the next is its picture.
    ASSERT_EQ(ReadEnginePicture(*automation, 800, 600, &rgb), "");
    EXPECT_EQ(rgb, std::vector<uint8>(800 * 600 * 3, 0));
    EXPECT_TRUE(EngineFullScreen());
    ASSERT_EQ(ReadEnginePicture(*automation, 800, 600, &rgb), "");
    // What a direct window shows is its own drawing (the render test holds a
    // video against the engine's); here the size is the point.
    EXPECT_EQ(rgb.size(), size_t(800 * 600 * 3));
    EXPECT_NE(ReadEnginePicture(*automation, 1920, 1080, &rgb).find("not 1920x1080"), std::string::npos);

    // Escape's way out, once.
    EXPECT_FALSE(SetEngineFullScreen(true)) << "already in full screen";
    EXPECT_TRUE(SetEngineFullScreen(false));
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_FALSE(EngineFullScreen());
    EXPECT_FALSE(SetEngineFullScreen(false));
    quit_window(engine);
}

} // namespace
} // namespace vxplay
