// A real window server in the process, windows to put controls in, and a
// looper that records what the controls send. Every action goes through
// automation, as a user's would.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/automation/Automation.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/server/AppServer.h"
#include "tests/support/Wait.h"

// Keeps a copy of every message it receives.
class MessageRecorder : public BLooper {
public:
    MessageRecorder() : BLooper("message recorder") { Run(); }

    void MessageReceived(BMessage* message) override {
        std::lock_guard guard(fLock);
        fMessages.push_back(*message);
    }

    std::vector<BMessage> Messages() {
        std::lock_guard guard(fLock);
        return fMessages;
    }
    size_t Count() {
        std::lock_guard guard(fLock);
        return fMessages.size();
    }
    // The last message, once at least `count` arrived (bounded wait).
    bool WaitFor(size_t count, BMessage* last = nullptr) {
        bool arrived = eventually([&] { return Count() >= count; });
        if (arrived && last != nullptr)
            *last = Messages().back();
        return arrived;
    }
    void Clear() {
        std::lock_guard guard(fLock);
        fMessages.clear();
    }

private:
    std::mutex fLock;
    std::vector<BMessage> fMessages;
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        fRecorder = new MessageRecorder();
        fWindow = new BWindow(BRect(100, 100, 499, 399), "Controls", B_TITLED_WINDOW, 0);
        fBackground = new BView(fWindow->Bounds(), "background", B_FOLLOW_ALL, B_WILL_DRAW);
        fBackground->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        fWindow->AddChild(fBackground);
    }

    // Leaves nothing behind: every window quit, the server stopped.
    void TearDown() override {
        app_server_quit_all_windows();
        if (fRecorder->Lock())
            fRecorder->Quit();
        EXPECT_TRUE(eventually([] { return app_server_stop() == B_OK; }));
    }

    // Adds `view` to the window's background before it is shown.
    template <typename T> T* Add(T* view) {
        fBackground->AddChild(view);
        return view;
    }

    void Show() {
        fWindow->Show();
        ASSERT_EQ(fAutomation.WaitForIdle(), B_OK);
    }

    // Runs `work` with the window locked.
    void Locked(const std::function<void()>& work) {
        ASSERT_TRUE(fWindow->Lock());
        work();
        fWindow->Unlock();
    }

    // A rectangle of `view` (view coordinates) on the screen.
    BRect OnScreen(BView* view, BRect rect) {
        BRect result;
        Locked([&] { result = view->ConvertToScreen(rect); });
        return result;
    }
    BPoint Middle(BRect rect) {
        return BPoint(std::floor((rect.left + rect.right) / 2), std::floor((rect.top + rect.bottom) / 2));
    }
    BPoint OnScreen(BView* view, BPoint point) {
        BPoint result;
        Locked([&] { result = view->ConvertToScreen(point); });
        return result;
    }

    Automation fAutomation;
    MessageRecorder* fRecorder = nullptr;
    BWindow* fWindow = nullptr;
    BView* fBackground = nullptr;
};
