// How instances end: the close box, destroy with an open settings window, and
// instances destroyed while frames run on other threads, as the engine's
// render threads do it.
#include <mutex>
#include <random>

#include "tests/plugins/shell/shell_test_support.h"

namespace shell_test {
namespace {

TEST(InstanceLifetime, TheCloseBoxKeepsTheWindowAndTheNextFrameAnswersMinusOne) {
    Instance<VivodaDididWindow> instance;
    const std::vector<int16> frame = LevelFrame(100);
    ASSERT_EQ(window_filter_window<VivodaDididWindow>(instance.data(), frame.data(), int32(frame.size()),
                                                      ShowWindow::OnEveryFrame),
              B_OK);
    ASSERT_EQ(instance->PostMessage(B_QUIT_REQUESTED), B_OK);
    ASSERT_TRUE(eventually([&] { return !Locked(instance.get(), [](auto* w) { return w->fAlive; }); }));
    EXPECT_TRUE(BLooper::IsValid(instance.get())) << "the window does not close";
    EXPECT_EQ(window_filter_window<VivodaDididWindow>(instance.data(), frame.data(), int32(frame.size()),
                                                      ShowWindow::OnEveryFrame),
              B_ERROR);
    BLooper* looper = instance.get();
    instance.End();
    EXPECT_FALSE(BLooper::IsValid(looper));
}

// A settings view lives in a window of its own; only one at a time is taken.
TEST(InstanceLifetime, SetHandlerTakesOneSettingsViewAndQuitClosesItsWindow) {
    Instance<StrobeWindow> instance;
    BWindow* settings = new BWindow(BRect(10, 10, 290, 150), "Flarion", B_TITLED_WINDOW, 0);
    BView* first = new BView(BRect(0, 0, 280, 140), "Configuration", 0, 0);
    settings->AddChild(first);
    settings->Run();
    BView* second = new BView(BRect(0, 0, 280, 140), "Configuration", 0, 0);

    Locked(instance.get(), [&](StrobeWindow* w) {
        EXPECT_TRUE(w->SetHandler(first));
        EXPECT_FALSE(w->SetHandler(second)) << "a second view is refused";
        EXPECT_EQ(w->fConfigView, first);
        return 0;
    });
    EXPECT_TRUE(eventually([&] {
        return BLooper::LockLooper(settings) && [&] {
            const bool shown = !settings->IsHidden();
            settings->Unlock();
            return shown;
        }();
    })) << "the refusal shows the open settings window";
    delete second;

    instance.End();
    EXPECT_FALSE(BLooper::IsValid(settings)) << "the settings window is quit with the instance";
}

TEST(InstanceLifetime, SetHandlerWithNullForgetsTheView) {
    Instance<VivodaDididWindow> instance;
    BView view(BRect(0, 0, 10, 10), "Configuration", 0, 0);
    Locked(instance.get(), [&](VivodaDididWindow* w) {
        EXPECT_TRUE(w->SetHandler(&view));
        EXPECT_TRUE(w->SetHandler(nullptr));
        EXPECT_EQ(w->fConfigView, nullptr);
        EXPECT_TRUE(w->SetHandler(&view)) << "a new view is taken after the old one is gone";
        EXPECT_TRUE(w->SetHandler(nullptr));
        return 0;
    });
}

// Like the engine: each "cell thread" draws its own instance frame after frame
// and, when the instance answers -1 (its window was closed), destroys it on
// the spot and makes a new one; a "separate-window thread" does the same for
// its own instances. The host thread tells every instance about songs, under
// the lock that keeps removals out of its walk. Each window is closed after a
// few frames, by a message to its own thread, while frames go on.
TEST(InstanceLifetime, InstancesEndWhileFramesRunElsewhere) {
    constexpr int kCells = 6;
    constexpr int kWindows = 2;
    constexpr int kInstancesPerSlot = 10;

    struct Slot {
        std::mutex lock; // taken by the slot's render thread for a removal, and by the song walk
        PluginWindow* window = nullptr;
        bool direct = true;
        int made = 0;
    };
    Slot slots[kCells + kWindows];
    auto make = [](Slot& slot, int index) {
        PluginWindow* window = index % 2 ? static_cast<PluginWindow*>(new StrobeWindow())
                                         : static_cast<PluginWindow*>(new VivodaDididWindow());
        if (slot.direct)
            Locked(window, [](PluginWindow* w) { return w->ScreenModified(BRect(0, 0, 31, 23), B_RGB16); });
        slot.window = window;
        slot.made++;
    };
    auto frameOf = [](Slot& slot, int index, const std::vector<int16>& frame, std::vector<int16>& cell) {
        void* data = slot.window;
        const int32 count = int32(frame.size());
        if (!slot.direct)
            return index % 2
                       ? window_filter_window<StrobeWindow>(data, frame.data(), count, ShowWindow::WhenHidden)
                       : window_filter_window<VivodaDididWindow>(data, frame.data(), count,
                                                                 ShowWindow::OnEveryFrame);
        return index % 2 ? direct_window<StrobeWindow>(data, cell.data(), frame.data(), count)
                         : direct_window<VivodaDididWindow>(data, cell.data(), frame.data(), count);
    };
    for (int i = 0; i < kCells + kWindows; i++) {
        slots[i].direct = i < kCells;
        make(slots[i], i);
    }

    std::atomic<int> finishedSlots{0};
    std::vector<std::thread> renderers;
    for (int i = 0; i < kCells + kWindows; i++)
        renderers.emplace_back([&, i] {
            Slot& slot = slots[i];
            std::mt19937 random{static_cast<unsigned>(i)};
            const std::vector<int16> frame = LevelFrame(int16(100 * (i + 1)));
            std::vector<int16> cell(32 * 24);
            int closeAt = int(random() % 8);
            for (int drawn = 0;; drawn++) {
                if (drawn == closeAt)
                    slot.window->PostMessage(B_QUIT_REQUESTED);
                if (frameOf(slot, i, frame, cell) == B_OK)
                    continue;
                std::lock_guard<std::mutex> hold(slot.lock);
                destroy_window(slot.window);
                slot.window = nullptr;
                if (slot.made == kInstancesPerSlot)
                    break;
                make(slot, i);
                drawn = -1;
                closeAt = int(random() % 8);
            }
            finishedSlots++;
        });

    std::atomic<bool> stop{false};
    std::thread host([&] {
        char path[] = "/music/song.wav";
        while (!stop.load()) {
            for (Slot& slot : slots) {
                std::lock_guard<std::mutex> hold(slot.lock);
                if (slot.window && slot.window->Lock()) {
                    slot.window->FileChange(path);
                    slot.window->Unlock();
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    const bool finished = eventually([&] { return finishedSlots.load() == kCells + kWindows; });
    stop.store(true);
    host.join();
    // A slot that did not finish is stuck; detaching would hide it, so report and
    // still wait for it (the test's own timeout ends a hang).
    EXPECT_TRUE(finished) << finishedSlots.load() << " of " << kCells + kWindows << " slots finished";
    for (std::thread& t : renderers)
        t.join();
    for (Slot& slot : slots)
        EXPECT_EQ(slot.window, nullptr);
}

} // namespace
} // namespace shell_test
