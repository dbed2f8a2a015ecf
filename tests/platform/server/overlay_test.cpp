// The overlay reaches the display backend and nothing else: it goes when its
// time is up, and the screen and screenshots never hold it.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/server/Backend.h"
#include "platform/server/WindowServer.h"
#include "tests/platform/server/server_fixture.h"

namespace {

// A backend that only remembers what it was told of the overlay.
struct OverlayLog {
    std::mutex lock;
    std::vector<int32> widths; // each SetOverlay call: the width, or 0 for none
};
OverlayLog gLog;

class OverlayBackend final : public Backend {
public:
    status_t Start(const Surface&, InputSink*) override { return B_OK; }
    void ScreenChanged(const Surface&) override {}
    void Present(const Surface&, const std::vector<clipping_rect>&) override {}
    void FullScreenChanged(bool) override {}
    void Pump() override {}
    bigtime_t PollInterval() const override { return B_INFINITE_TIMEOUT; }
    bool HasDisplay() const override { return true; }
    void SetOverlay(const ScreenOverlay* overlay) override {
        std::lock_guard guard(gLog.lock);
        gLog.widths.push_back(overlay ? overlay->width : 0);
    }
    void Stop() override {}
};

std::vector<int32> logged() {
    std::lock_guard guard(gLog.lock);
    return gLog.widths;
}

class OverlayTest : public ServerTest {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered)
            register_server_backend({"overlay-recorder",
                                     [] { return std::unique_ptr<Backend>(new OverlayBackend); },
                                     [] { return false; }});
        registered = true;
        {
            std::lock_guard guard(gLog.lock);
            gLog.widths.clear();
        }
        ServerTest::SetUp();
        // The test environment forces headless; this test brings its own.
        if (const char* forced = getenv("VX_BACKEND"))
            fForced = forced;
        unsetenv("VX_BACKEND");
        server_config config;
        config.width = 320;
        config.height = 240;
        config.backend = "overlay-recorder";
        ASSERT_EQ(app_server_configure(config), B_OK);
    }
    void TearDown() override {
        ServerTest::TearDown();
        if (fForced)
            setenv("VX_BACKEND", fForced->c_str(), 1);
    }
    std::optional<std::string> fForced;
};

ScreenOverlay red_square(int32 side, bigtime_t hideAt) {
    ScreenOverlay overlay;
    overlay.argb.assign(size_t(side) * size_t(side), 0xffff0000u);
    overlay.width = overlay.height = side;
    overlay.where = BPoint(10, 10);
    overlay.hideAt = hideAt;
    return overlay;
}

TEST_F(OverlayTest, ReachesTheBackendGoesAtItsTimeAndStaysOutOfScreenshots) {
    auto* window = new BWindow(BRect(0, 20, 199, 219), "Under", B_TITLED_WINDOW, 0);
    window->AddChild(new SolidView(BRect(0, 0, 199, 199), "blue", make_color(0, 0, 255)));
    window->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    std::vector<uint8> before, during;
    int32 width, height;
    ASSERT_EQ(WindowServer::Get().CaptureScreen(&before, &width, &height), B_OK);

    app_server_set_overlay(red_square(16, system_time() + 300000));
    ASSERT_TRUE(eventually([] { return logged() == std::vector<int32>{16}; }));
    ASSERT_EQ(WindowServer::Get().CaptureScreen(&during, &width, &height), B_OK);
    EXPECT_EQ(during, before);
    std::vector<uint8> shot;
    ASSERT_EQ(WindowServer::Get().CaptureWindow(window, &shot, &width, &height), B_OK);
    for (size_t i = 0; i + 2 < shot.size(); i += 3)
        ASSERT_FALSE(shot[i] == 255 && shot[i + 1] == 0 && shot[i + 2] == 0) << "overlay pixel at " << i / 3;

    // Nobody asks again: the server itself takes it away at hideAt.
    EXPECT_TRUE(eventually([] { return logged() == std::vector<int32>{16, 0}; }));
    quit_window(window);
}

TEST_F(OverlayTest, ReplacingAndRemovingAndInvalidOverlays) {
    auto* window = new BWindow(BRect(0, 20, 99, 119), "Under", B_TITLED_WINDOW, 0);
    window->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    const bigtime_t later = system_time() + 60 * 1000000LL;
    app_server_set_overlay(red_square(8, later));
    ASSERT_TRUE(eventually([] { return logged().size() == 1; }));
    app_server_set_overlay(red_square(12, later));
    ASSERT_TRUE(eventually([] { return logged().size() == 2; }));
    ScreenOverlay broken = red_square(4, later);
    broken.width = 5; // pixels and size disagree: taken as none
    app_server_set_overlay(broken);
    ASSERT_TRUE(eventually([] { return logged().size() == 3; }));
    app_server_set_overlay(std::nullopt); // already none: nothing to tell
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_EQ(logged(), (std::vector<int32>{8, 12, 0}));
    quit_window(window);
}

} // namespace
