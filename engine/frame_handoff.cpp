#include "engine/frame_handoff.h"

void run_frame(const FrameHandOff& handOff, int32 cells) {
    release_sem(handOff.separateStart);
    if (cells > 0) {
        release_sem_etc(handOff.cellStart, cells, 0);
        acquire_sem_etc(handOff.cellsDone, cells, 0, 0);
    }
    acquire_sem(handOff.separateDone);
}
