/*
 * Measures time as the distance from fStart, reading the clock through stopwatch_now alone so that
 * an installed clock serves every watch. A watch already running when the clock is swapped would
 * mix two time bases, so install the clock first.
 */
#include "platform/support/StopWatch.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<stopwatch_clock> gClock{nullptr};
}

void set_stopwatch_clock(stopwatch_clock clock) {
    gClock.store(clock, std::memory_order_release);
}

bigtime_t stopwatch_now() {
    stopwatch_clock clock = gClock.load(std::memory_order_acquire);
    if (clock)
        return clock();
    // The monotonic clock system_time() reads; the support kit sits below the
    // kernel kit, and only differences of these times are ever used.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

BStopWatch::BStopWatch(const char* name, bool)
    : fName(name), fStart(stopwatch_now()), fSuspendTime(0), fSuspended(false) {}

BStopWatch::~BStopWatch() = default;

void BStopWatch::Suspend() {
    if (!fSuspended) {
        fSuspendTime = stopwatch_now();
        fSuspended = true;
    }
}

void BStopWatch::Resume() {
    if (fSuspended) {
        // Moves the start forward by the pause: started at 100, suspended at 150 and resumed at
        // 400, it becomes 350, and the elapsed time continues from 50.
        fStart += stopwatch_now() - fSuspendTime;
        fSuspended = false;
    }
}

bigtime_t BStopWatch::ElapsedTime() const {
    return (fSuspended ? fSuspendTime : stopwatch_now()) - fStart;
}

void BStopWatch::Reset() {
    fStart = stopwatch_now();
    // Keeps a suspended watch suspended, reading 0 until Resume.
    if (fSuspended)
        fSuspendTime = fStart;
}

const char* BStopWatch::Name() const {
    return fName;
}
