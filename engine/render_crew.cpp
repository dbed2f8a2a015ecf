#include "engine/render_crew.h"

#include "engine/frame_handoff.h"

RenderCrew::RenderCrew() {
    for (int32 cell = 0; cell < kCellCount; cell++) {
        cellShared[cell].store(true, std::memory_order_relaxed);
        cellIdle[cell] = -1;
        cellThreads[cell] = -1;
        cellArgs[cell] = {cell, nullptr};
    }
}

void RenderCrew::CreateStartSemaphores() {
    cellsDone = create_sem(0, "direct sem");
    separateDone = create_sem(0, "indirect sem");
    evenStart = create_sem(0, "mini window sem");
    separateStart = create_sem(0, "Independant window sem");
}

void RenderCrew::CreateCellSemaphores() {
    oddStart = create_sem(0, "mini window sem (odd frames)");
    for (int32 cell = 0; cell < kCellCount; cell++) {
        cellShared[cell].store(true, std::memory_order_relaxed);
        cellIdle[cell] = create_sem(0, "idle cell sem");
    }
}

void RenderCrew::Start(FFTVisual* owner) {
    for (int32 cell = kCellCount - 1; cell >= 0; cell--) {
        cellArgs[cell] = {cell, owner};
        cellThreads[cell] =
            spawn_thread(_mini_thread_func, "Mini Window Thread", B_DISPLAY_PRIORITY, &cellArgs[cell]);
        resume_thread(cellThreads[cell]);
    }
    separateThread = spawn_thread(_ind_thread_func, "Separate Window Thread", B_DISPLAY_PRIORITY, owner);
    resume_thread(separateThread);
}

void RenderCrew::Stop() {
    for (int32 cell = 0; cell < kCellCount; cell++)
        kill_thread(cellThreads[cell]);
    kill_thread(separateThread);
}

void RenderCrew::DeleteSemaphores() {
    delete_sem(cellsDone);
    delete_sem(separateDone);
    delete_sem(evenStart);
    delete_sem(oddStart);
    for (sem_id idle : cellIdle)
        delete_sem(idle);
    delete_sem(separateStart);
}

void RenderCrew::RunFrame(bool separate, const bool inUse[kCellCount]) {
    int32 shared = 0, own = 0;
    sem_id ownStarts[kCellCount];
    for (int32 cell = 0; cell < kCellCount; cell++) {
        const bool wasShared = cellShared[cell].load(std::memory_order_relaxed);
        if (wasShared)
            shared++;
        else if (inUse[cell])
            ownStarts[own++] = cellIdle[cell];
        // Written only when it changes: every cell reads its flag each frame,
        // and a store to their common line would make each read a miss.
        if (wasShared != inUse[cell])
            cellShared[cell].store(inUse[cell], std::memory_order_relaxed);
    }
    frameTurn = nextTurn;
    nextTurn ^= 1;
    cellsStarted = shared + own;
    run_frame(FrameHandOff{frameTurn == 0 ? evenStart : oddStart, separateStart, cellsDone, separateDone,
                           &cellsToWake, &pace},
              frameWaits, separate, shared, ownStarts, own);
}

sem_id RenderCrew::NextStart(int32 cell, uint32 turn) const {
    if (!cellShared[cell].load(std::memory_order_relaxed))
        return cellIdle[cell];
    return turn == 0 ? oddStart : evenStart;
}

void RenderCrew::PassWakeOn(sem_id start) {
    if (start == evenStart || start == oddStart)
        pass_wake_on(start, cellsToWake);
}
