#include "engine/frame_handoff.h"

#include <sched.h>

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

inline void spin_pause() {
#if defined(__x86_64__)
    _mm_pause();
#endif
}

// Threads looking for their units at a time: 64 cells spinning would take
// every core from the ones still drawing, so beyond two the others park.
constexpr int32 kMaxSpinners = 2;
std::atomic<int32> gSpinners{0};

// One of the kMaxSpinners places, or none; given back however the spin ends
// (a killed thread unwinds out of acquire_sem_etc).
class SpinPlace {
public:
    SpinPlace() : fHeld(gSpinners.fetch_add(1, std::memory_order_relaxed) < kMaxSpinners) {
        if (!fHeld)
            gSpinners.fetch_sub(1, std::memory_order_relaxed);
    }
    ~SpinPlace() {
        if (fHeld)
            gSpinners.fetch_sub(1, std::memory_order_relaxed);
    }
    SpinPlace(const SpinPlace&) = delete;
    SpinPlace& operator=(const SpinPlace&) = delete;
    explicit operator bool() const { return fHeld; }

private:
    const bool fHeld;
};

// Takes `count` units of `sem` if they come within kShortWait, without
// parking; false when they did not, the semaphore is gone or no place was free.
bool take_units_soon(sem_id sem, int32 count) {
    const SpinPlace place;
    if (!place)
        return false;
    const bigtime_t until = system_time() + kShortWait;
    do {
        int32 units = 0;
        if (get_sem_count(sem, &units) != B_OK)
            return false;
        // Never ahead of a queued waiter: with one queued the semaphore
        // refuses a request that would not wait.
        if (units >= count && acquire_sem_etc(sem, count, B_RELATIVE_TIMEOUT, 0) == B_OK)
            return true;
        for (int i = 0; i < 16; i++)
            spin_pause();
        // On a loaded machine the thread this one waits for may be queued
        // behind it on this core.
        sched_yield();
    } while (system_time() < until);
    return false;
}

} // namespace

status_t acquire_after_short_spin(sem_id sem, int32 count, bigtime_t& lastWait, bool mayLook) {
    const bigtime_t start = system_time();
    const status_t status = mayLook && lastWait <= kShortWait && take_units_soon(sem, count)
                                ? B_OK
                                : acquire_sem_etc(sem, count, 0, 0);
    lastWait = system_time() - start;
    return status;
}

bool await_frame(sem_id start, WaitMemory& memory, bool mayLook, const FramePace* pace) {
    const bigtime_t began = pace ? system_time() : 0;
    if (acquire_after_short_spin(start, 1, memory.lastWait, mayLook) != B_OK)
        return false;
    // Ordered by the start's release, which follows the store.
    if (pace)
        memory.lastWait = std::max<bigtime_t>(0, pace->started.load(std::memory_order_relaxed) - began);
    return true;
}

void run_frame(const FrameHandOff& handOff, WaitMemory& frameThread, bool separate, int32 sharedCells,
               const sem_id* ownStarts, int32 ownCount) {
    // Only a frame that follows the last one at once looks for the cells'
    // units: in real-time play the cells may well take under kShortWait, and
    // looking would then cost the whole wait in CPU rather than one wake-up.
    const bigtime_t now = system_time();
    const bool backToBack = now - frameThread.frameEnd <= kShortWait;
    if (handOff.pace)
        handOff.pace->started.store(now, std::memory_order_relaxed);
    if (separate)
        release_sem(handOff.separateStart);
    if (sharedCells > 0) {
        const int32 first = std::min(sharedCells, kWakeFanOut);
        // Published by the release below, which the woken cells acquire.
        handOff.cellsToWake->store(sharedCells - first, std::memory_order_relaxed);
        release_sem_etc(handOff.cellStart, first, 0);
    }
    for (int32 i = 0; i < ownCount; i++)
        release_sem(ownStarts[i]);
    if (sharedCells + ownCount > 0 &&
        acquire_after_short_spin(handOff.cellsDone, sharedCells + ownCount, frameThread.lastWait,
                                 backToBack) == B_OK &&
        handOff.pace)
        frameThread.lastWait =
            std::max<bigtime_t>(0, handOff.pace->done.load(std::memory_order_relaxed) - now);
    if (separate)
        acquire_sem(handOff.separateDone);
    frameThread.frameEnd = system_time();
}

void pass_wake_on(sem_id start, std::atomic<int32>& cellsToWake) {
    int32 left = cellsToWake.load(std::memory_order_relaxed);
    while (left > 0) {
        const int32 units = std::min(left, kWakeFanOut);
        if (cellsToWake.compare_exchange_weak(left, left - units, std::memory_order_relaxed)) {
            release_sem_etc(start, units, 0);
            return;
        }
    }
}
