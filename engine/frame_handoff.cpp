#include "engine/frame_handoff.h"

void run_frame(const FrameHandOff& handOff, bool separate, int32 sharedCells, const sem_id* ownStarts,
               int32 ownCount) {
    if (separate)
        release_sem(handOff.separateStart);
    if (sharedCells > 0)
        release_sem_etc(handOff.cellStart, sharedCells, 0);
    for (int32 i = 0; i < ownCount; i++)
        release_sem(ownStarts[i]);
    if (sharedCells + ownCount > 0)
        acquire_sem_etc(handOff.cellsDone, sharedCells + ownCount, 0, 0);
    if (separate)
        acquire_sem(handOff.separateDone);
}
