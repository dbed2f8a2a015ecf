// The frame hand-off between the thread that calls filter and the engine's
// render threads, explained here once (the engine's other files and
// docs/engine.md point here). The separate-window thread and the cell threads
// each wait for one unit of a start semaphore, draw, and give one unit back on
// their done semaphore; the frame thread starts the threads that have
// something to draw and collects all of them before the picture may go to the
// screen. The separate thread is started first: it draws into windows of its
// own and so overlaps the cells.
//
// The cells in use wait on a start semaphore they share, so that one release
// wakes all of them in one futex call. Two such semaphores take turns, "mini
// window sem" for even frames and "mini window sem (odd frames)" for odd ones:
// a cell thread that has finished frame n waits for frame n + 1 on the other
// one, so it cannot take a second unit of frame n while a slower cell has not
// yet come back to wait for its own (it would draw twice, the slower one not at
// all). A cell that is not in use waits on its own "idle cell sem", which only
// a frame that needs it releases.
//
// Before it starts a frame, the frame thread records where each cell thread is
// to wait next; each woken thread reads that record before it reports the frame
// done, so the record for the next frame cannot overtake it. So:
//   - a cell still in use is woken through this frame's shared semaphore, and
//     then waits on the other one;
//   - a cell that just came into use (a subscriber was added, the split grew)
//     is woken through its own semaphore, draws, and then waits on the next
//     frame's shared one;
//   - a cell that just dropped out of use (its chain emptied, the split shrank)
//     is woken through the shared semaphore once more, draws nothing, and then
//     waits on its own.
//
// The wake-up is a tree: waking 64 threads in one call costs the frame thread
// 64 wake-ups in a row while every cell waits its turn, so the frame thread
// gives only the first kWakeFanOut units of the shared semaphore, and each
// cell woken there passes up to kWakeFanOut more on (from the count still to
// wake, cellsToWake) before it draws. The same threads wake on the same
// semaphores for the same frame; only who gives the units changes. No cell of
// the next frame can take one: the frame ends only when every cell has
// reported it done, after passing its units on.
//
// One acquire of all the cells' units collects them, so the frame thread
// sleeps once per frame while the cells draw.
//
// Blocks fed back to back (a player's fast mode, a file being filmed) come
// sooner than a parked thread wakes, on the machines measured, so a thread
// whose last wait was short first looks for its units for up to kShortWait
// before it parks: the frame thread only when its frame follows the last one
// at once, a cell thread only when its frame started at most kLookingCells
// cells (cells done early would otherwise take the cores of those still
// drawing), and two threads at most at a time. In real-time play (a block
// every 23 ms) no wait is short and no frame follows at once: nothing spins.
// The units, the semaphores and who takes what stay as above; a thread that
// finds its units takes them as a parked one would, never ahead of one
// already queued.
#pragma once

#include <atomic>

#include "platform/kernel/OS.h"

// Units a thread gives at each step of the wake-up tree.
constexpr int32 kWakeFanOut = 4;

// Waits above this are not short: no spin.
constexpr bigtime_t kShortWait = 100;

// What one thread remembers of its own waits, kept by its caller rather than
// in thread-local storage: in a loaded image that storage is allocated on each
// thread's first use, and freeing an ended thread's block by the loader looks
// like a race on it to ThreadSanitizer.
struct WaitMemory {
    bigtime_t lastWait = kShortWait + 1; // long: a thread's first wait parks
    bigtime_t frameEnd = 0;              // frame thread: when its last frame ended
};

// When the last frame was started and when its last thread reported it done,
// so that a thread judges whether its wait was short by when its units came,
// not by when it woke: a parked thread's wake-up (about 100 us on the machines
// measured) would make every later wait look long, and once parked it would
// never look again.
struct FramePace {
    std::atomic<bigtime_t> started{0};
    std::atomic<bigtime_t> done{0};
};

struct FrameHandOff {
    sem_id cellStart;     // the shared start semaphore of this frame's turn
    sem_id separateStart; // "Independant window sem": one unit per frame
    sem_id cellsDone;     // "direct sem": one unit from each cell thread started
    sem_id separateDone;  // "indirect sem": one unit from the separate thread
    // The shared start's units still to give this frame; the woken cells
    // give them (see pass_wake_on).
    std::atomic<int32>* cellsToWake;
    // Written by run_frame and the cells' finish_frame; none: each thread
    // judges by its own wait.
    FramePace* pace = nullptr;
};

// [frame thread] Starts one frame on the separate thread (when `separate`),
// on `sharedCells` cell threads waiting on cellStart and on the cell threads
// waiting on each of `ownStarts` (`ownCount` of them, one unit each), and
// returns once every one of them has finished it. `frameThread` is the
// memory of the thread that runs every frame. The separate thread starts
// first: it draws into windows of its own and so overlaps the cells'
// drawing. Waits without a time limit; returns early only if a semaphore is
// deleted (the teardown).
void run_frame(const FrameHandOff& handOff, WaitMemory& frameThread, bool separate, int32 sharedCells,
               const sem_id* ownStarts, int32 ownCount);

// [any thread] Takes `count` units of `sem`, looking for them first for up to
// kShortWait when `mayLook` and this thread's previous wait here (`lastWait`,
// updated) was no longer. Waits without a time limit otherwise, as
// acquire_sem_etc.
status_t acquire_after_short_spin(sem_id sem, int32 count, bigtime_t& lastWait, bool mayLook = true);

// Cells a frame may start for its cells to look for the next frame's start
// before they park: with more, the cells that are done would take the cores
// of the ones still drawing.
constexpr int32 kLookingCells = 1;

// [render thread] Waits for the next frame on `start` (looking first when
// `mayLook` and this thread's `memory` says its last wait was short, see above; the wait counts up to the
// frame's start in `pace` when given); false once the semaphore is gone, which ends the thread's loop.
bool await_frame(sem_id start, WaitMemory& memory, bool mayLook = true, const FramePace* pace = nullptr);

// [cell thread, just woken on the shared start semaphore `start`, before it
// draws] Gives up to kWakeFanOut of the units still to give on `start`.
void pass_wake_on(sem_id start, std::atomic<int32>& cellsToWake);

// [render thread] Tells the frame thread that this thread's part is done
// (and when, in `pace`).
inline void finish_frame(sem_id done, FramePace* pace = nullptr) {
    if (pace)
        pace->done.store(system_time(), std::memory_order_relaxed);
    release_sem(done);
}
