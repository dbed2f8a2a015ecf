// The render crew: the 64 cell threads and the separate-window thread, and the
// semaphores that start them and collect them for each frame. How a frame is
// handed to them, and why the cells wait where they do, is explained once, in
// engine/frame_handoff.h.
//
// Owned by the engine. Written by the frame thread (the host's audio thread,
// holding the data lock) and read by the render threads between a frame's
// start and its end; the construction and the teardown run on the host thread
// while no frame is in progress.
#pragma once

#include <atomic>

#include "engine/frame_handoff.h"
#include "platform/kernel/OS.h"

class FFTVisual;

enum { kCellCount = 64 };

// The argument of a cell render thread: record i always holds i.
struct mini_thread_args {
    int32 cell;
    FFTVisual* owner;
};

// [any thread] Thread entries; they run until the teardown kills them.
status_t _mini_thread_func(void* arg);
status_t _ind_thread_func(void* arg);

struct RenderCrew {
    RenderCrew();

    sem_id evenStart = -1;     // "mini window sem": the cells' shared start of even frames
    sem_id oddStart = -1;      // "mini window sem (odd frames)"
    sem_id separateStart = -1; // "Independant window sem"
    sem_id cellsDone = -1;     // "direct sem"
    sem_id separateDone = -1;  // "indirect sem"
    // Per cell: true while it waits on the shared start of the next turn,
    // false while it waits on its own "idle cell sem". Written by the frame
    // thread before it starts a frame; read by the cell thread before it
    // reports that frame done.
    std::atomic<bool> cellShared[kCellCount];
    sem_id cellIdle[kCellCount];
    // The turn of the frame being drawn (0: evenStart, 1: oddStart) and of the
    // next one. Frame thread only; the cells read frameTurn after their
    // start, which orders it.
    uint32 frameTurn = 0;
    uint32 nextTurn = 0;
    // The cell threads the frame being drawn started. Frame thread only; the
    // cells read it after their start, which orders it.
    int32 cellsStarted = 0;
    // The shared start's units the woken cells still give (frame_handoff.h).
    std::atomic<int32> cellsToWake{0};
    // When the frame thread started the last frame and its last cell was done.
    FramePace pace;
    // The frame thread's own waits (frame_handoff.h).
    WaitMemory frameWaits;
    thread_id cellThreads[kCellCount];
    thread_id separateThread = -1;
    mini_thread_args cellArgs[kCellCount];

    // [host thread, construction] The done and start semaphores of the engine's
    // first set ("direct sem", "indirect sem", "mini window sem",
    // "Independant window sem"), then, once the engine's locks exist, the odd
    // turn and the idle semaphores; every cell first waits for frame 0's turn.
    void CreateStartSemaphores();
    void CreateCellSemaphores();
    // [host thread, construction] Spawns and resumes the 64 cell threads (the
    // last cell first) and then the separate thread.
    void Start(FFTVisual* owner);
    // [host thread, teardown, under the data lock] Kills every thread, then
    // deletes the semaphores; a thread waiting on one of them ends.
    void Stop();
    void DeleteSemaphores();

    // [frame thread] Starts one frame on the separate thread (when `separate`)
    // and on the cells with `inUse[cell]` set, records where each cell waits
    // for the next one, and returns once every thread started is done.
    void RunFrame(bool separate, const bool inUse[kCellCount]);
    // [cell thread `cell`, inside a frame of turn `turn`] Where it waits next.
    sem_id NextStart(int32 cell, uint32 turn) const;
    // [cell thread, just woken on `start`] Passes the wake-up on when `start`
    // is a shared start semaphore.
    void PassWakeOn(sem_id start);
};
