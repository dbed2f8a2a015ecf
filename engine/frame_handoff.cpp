#include "engine/frame_handoff.h"

#include <algorithm>

void run_frame(const FrameHandOff& handOff, bool separate, int32 sharedCells, const sem_id* ownStarts,
               int32 ownCount) {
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
    if (sharedCells + ownCount > 0)
        acquire_sem_etc(handOff.cellsDone, sharedCells + ownCount, 0, 0);
    if (separate)
        acquire_sem(handOff.separateDone);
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
