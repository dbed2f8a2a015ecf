#include "engine/frame_handoff.h"

void run_frame(const FrameHandOff& handOff, bool separate, const sem_id* cellStarts, int32 cells) {
    if (separate)
        release_sem(handOff.separateStart);
    for (int32 i = 0; i < cells; i++)
        release_sem(cellStarts[i]);
    if (cells > 0)
        acquire_sem_etc(handOff.cellsDone, cells, 0, 0);
    if (separate)
        acquire_sem(handOff.separateDone);
}
