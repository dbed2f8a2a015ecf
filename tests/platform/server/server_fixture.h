// A real window server in the test process, headless, with a screen chosen per
// test, and automation to drive it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/automation/Automation.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/server/AppServer.h"
#include "tests/support/Wait.h"

// Starts each test with a fresh server of the given screen and leaves none
// behind: every window quit, the server stopped.
class ServerTest : public ::testing::Test {
protected:
    void UseScreen(int32 width, int32 height, color_space space, int32 fullWidth = 0, int32 fullHeight = 0) {
        server_config config;
        config.width = width;
        config.height = height;
        config.space = space;
        config.fullScreenWidth = fullWidth;
        config.fullScreenHeight = fullHeight;
        config.backend = "headless";
        ASSERT_EQ(app_server_configure(config), B_OK);
    }
    void SetUp() override {
        app_server_quit_all_windows();
        UseScreen(640, 480, B_RGB32);
        automation = std::make_unique<Automation>();
    }
    void TearDown() override {
        app_server_quit_all_windows();
        automation.reset();
        EXPECT_TRUE(eventually([] { return app_server_stop() == B_OK; }));
    }

    std::unique_ptr<Automation> automation;
};

// Quits a window from the test thread (locks it first).
inline void quit_window(BWindow* window) {
    if (BLooper::LockLooper(window))
        window->Quit();
}

// Pixel-exact views: a solid colour.
class SolidView : public BView {
public:
    SolidView(BRect frame, const char* name, rgb_color color)
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW) {
        SetViewColor(color);
    }
};

// Records what a view receives, for tests on the test thread to read.
struct EventLog {
    std::mutex lock;
    std::vector<std::string> entries;
    void Add(const std::string& entry) {
        std::lock_guard guard(lock);
        entries.push_back(entry);
    }
    size_t Count() {
        std::lock_guard guard(lock);
        return entries.size();
    }
    std::string Last() {
        std::lock_guard guard(lock);
        return entries.empty() ? std::string() : entries.back();
    }
    std::vector<std::string> Take() {
        std::lock_guard guard(lock);
        std::vector<std::string> out;
        out.swap(entries);
        return out;
    }
};
