#include "platform/support/StopWatch.h"

#include <atomic>

#include "platform/kernel/OS.h"

namespace {
std::atomic<stopwatch_clock> gClock{nullptr};
}

void set_stopwatch_clock(stopwatch_clock clock) { gClock.store(clock, std::memory_order_release); }

bigtime_t stopwatch_now() {
    stopwatch_clock clock = gClock.load(std::memory_order_acquire);
    return clock ? clock() : system_time();
}

BStopWatch::BStopWatch(const char* name, bool) : fName(name), fStart(stopwatch_now()), fSuspendTime(0), fSuspended(false) {}

BStopWatch::~BStopWatch() = default;

void BStopWatch::Suspend() {
    if (!fSuspended) {
        fSuspendTime = stopwatch_now();
        fSuspended = true;
    }
}

void BStopWatch::Resume() {
    if (fSuspended) {
        fStart += stopwatch_now() - fSuspendTime;
        fSuspended = false;
    }
}

bigtime_t BStopWatch::ElapsedTime() const { return (fSuspended ? fSuspendTime : stopwatch_now()) - fStart; }

void BStopWatch::Reset() {
    fStart = stopwatch_now();
    if (fSuspended)
        fSuspendTime = fStart;
}

const char* BStopWatch::Name() const { return fName; }
