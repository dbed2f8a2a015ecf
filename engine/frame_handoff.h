// The frame hand-off between the thread that calls filter and the engine's
// render threads: the separate-window thread and each cell thread wait for
// one unit of a start semaphore of their own, draw, and give one unit back on
// their done semaphore; the frame thread starts the threads that have
// something to draw and collects all of them before the picture may go to
// the screen.
//
// Each cell thread has its own start semaphore, so that a frame wakes exactly
// the cells it needs, each once: with one start semaphore shared by the cells,
// a thread that finished early could take a second unit in the same frame
// while a slower one had not yet come back to wait, and draw twice while the
// other drew nothing. One acquire of all the cells' units collects them, so
// the frame thread sleeps once per frame while the cells draw.
#pragma once

#include "platform/kernel/OS.h"

struct FrameHandOff {
    sem_id separateStart; // "Independant window sem": one unit per frame
    sem_id cellsDone;     // "direct sem": one unit from each cell thread started
    sem_id separateDone;  // "indirect sem": one unit from the separate thread
};

// [frame thread] Starts one frame on the separate thread (when `separate`)
// and on the cell threads waiting on each of `cellStarts` (`cells` of them,
// one unit each), and returns once every one of them has finished it. The
// separate thread starts first: it draws into windows of its own and so
// overlaps the cells' drawing. Waits without a time limit; returns early only
// if a semaphore is deleted (the teardown).
void run_frame(const FrameHandOff& handOff, bool separate, const sem_id* cellStarts, int32 cells);

// [render thread] Waits for the next frame on `start`; false once the
// semaphore is gone, which ends the thread's loop.
inline bool await_frame(sem_id start) {
    return acquire_sem(start) == B_OK;
}

// [render thread] Tells the frame thread that this thread's part is done.
inline void finish_frame(sem_id done) {
    release_sem(done);
}
