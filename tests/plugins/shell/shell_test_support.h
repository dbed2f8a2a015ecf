// Helpers shared by the shell's tests: a stopwatch clock the test drives, the
// two window classes behind one interface, and frames with known pictures.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/support/StopWatch.h"
#include "plugins/bivane/VivodaDididWindow.h"
#include "plugins/flarion/StrobeWindow.h"
#include "plugins/shell/PluginEntries.h"
#include "tests/support/Wait.h"

namespace shell_test {

// Every stopwatch reads this clock while the object lives, so time limits are
// tested without sleeping.
class DrivenClock {
public:
    DrivenClock() {
        sNow.store(5'000'000'000);
        set_stopwatch_clock(&Now);
    }
    ~DrivenClock() { set_stopwatch_clock(nullptr); }
    DrivenClock(const DrivenClock&) = delete;
    DrivenClock& operator=(const DrivenClock&) = delete;

    void Advance(bigtime_t microseconds) { sNow.fetch_add(microseconds); }

private:
    static bigtime_t Now() { return sNow.load(); }
    static inline std::atomic<bigtime_t> sNow{0};
};

// Runs `body` with the window locked, as every entry does.
template <class Window, class Body> auto Locked(Window* window, Body body) {
    EXPECT_TRUE(window->Lock());
    struct Unlock {
        Window* window;
        ~Unlock() { window->Unlock(); }
    } unlock{window};
    return body(window);
}

// One instance window, ended as the engine ends it: through destroy.
template <class Window> class Instance {
public:
    Instance() : fWindow(new Window()) {}
    ~Instance() { End(); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    Window* operator->() const { return fWindow; }
    Window* get() const { return fWindow; }
    void* data() const { return static_cast<PluginWindow*>(fWindow); }
    void End() {
        if (fWindow)
            destroy_window(data());
        fWindow = nullptr;
    }

private:
    Window* fWindow;
};

// A frame of `pairs` (left, right) pairs.
inline std::vector<int16> PairFrame(int32 pairs, const std::function<int16(int32)>& left,
                                    const std::function<int16(int32)>& right) {
    std::vector<int16> frame(static_cast<size_t>(pairs) * 2);
    for (int32 j = 0; j < pairs; j++) {
        frame[size_t(j) * 2] = left(j);
        frame[size_t(j) * 2 + 1] = right(j);
    }
    return frame;
}

// A frame whose every value has magnitude `level`, signs alternating.
inline std::vector<int16> LevelFrame(int16 level, int32 count = 512) {
    std::vector<int16> frame(static_cast<size_t>(count));
    for (int32 i = 0; i < count; i++)
        frame[size_t(i)] = int16(i % 2 ? -level : level);
    return frame;
}

} // namespace shell_test
