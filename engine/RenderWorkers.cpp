// The 65 render threads: 64 cell threads whose chains take turns drawing into
// their cell, and one thread that has every separate-chain member draw into its
// own window. They run only between Input's start signals and its waits, while
// Input holds the data lock.

#include "engine/CellLayout.h"
#include "engine/FFTVisual.h"
#include "engine/frame_handoff.h"
#include "platform/interface/Bitmap.h"

status_t _mini_thread_func(void* arg) {
    mini_thread_args* args = static_cast<mini_thread_args*>(arg);
    args->owner->RenderMiniWindow(args->cell);
    return B_OK;
}

status_t _ind_thread_func(void* arg) {
    static_cast<FFTVisual*>(arg)->RenderIndependantWindow();
    return B_OK;
}

// Runs until the semaphore goes away; the teardown kills the thread first.
void FFTVisual::RenderMiniWindow(uint32 cell) {
    sem_id start = fCrew.evenStart;
    bool fewCells = false;
    WaitMemory waits;
    while (await_frame(start, waits, fewCells, &fCrew.pace)) {
        fCrew.PassWakeOn(start);
        const uint32 turn = fCrew.frameTurn;
        const mini_screen mode = fMiniMode;
        if (is_split_mode(mode) && fBitmap && fBitmap->Bits()) {
            const BRect bounds = fBitmap->Bounds();
            const CellLayout layout = cell_layout(bounds.IntegerWidth() + 1, bounds.IntegerHeight() + 1,
                                                  bytes_per_pixel(fBitmap->ColorSpace()), mode);
            if (cell < uint32(layout.perSide * layout.perSide)) {
                RenderWindow(cell, layout.cellBytes);
                // On the core that drew it; a cell drawing nothing this
                // frame is copied by the frame thread.
                CellLayout copied;
                if (fLink.cellsCopy && fCrew.cellShared[cell].load(std::memory_order_relaxed) &&
                    CopyLayout(&copied))
                    CopyCell(int32(cell), copied);
            }
        }
        // Chosen before the frame is reported done: the next frame changes
        // what it is read from. A cell still in use waits for the other turn.
        start = fCrew.NextStart(int32(cell), turn);
        fewCells = fCrew.cellsStarted <= kLookingCells;
        finish_frame(fCrew.cellsDone, &fCrew.pace);
    }
}

int32 FFTVisual::RenderWindow(uint32 cell, uint32 len) {
    uint8* base = static_cast<uint8*>(fBitmap->Bits()) + cell * len;
    subscriber_list*& current = fChains.cursors[cell];
    if (!current) {
        current = fChains.cells[cell];
        if (!current || !current->ops)
            return -1;
        if (current->ops->restart)
            current->ops->restart(current->data, base, 0);
    }
    if (!current->ops || !current->ops->direct)
        return -1;

    const int32 result =
        current->ops->direct(current->data, base, fSpectrum.input, fSpectrum.frame, fSpectrum.count, nullptr);
    if (result == B_TIMED_OUT) {
        current = current->next;
    } else if (result != B_OK) {
        uint32 position = 0;
        for (subscriber_list* node = fChains.cells[cell]; node != current; node = node->next)
            position++;
        RemoveInternalSubscriber(cell, position);
    }
    return result;
}

void FFTVisual::RenderIndependantWindow() {
    WaitMemory waits;
    while (await_frame(fCrew.separateStart, waits)) {
        uint32 position = 0;
        subscriber_list* node = fChains.separate;
        while (node) {
            const int32 result = node->ops->window_filter(node->data, fSpectrum.input, fSpectrum.frame,
                                                          fSpectrum.count, nullptr);
            if (result == B_OK) {
                node = node->next;
                position++;
            } else {
                node = RemoveInternalSubscriber(-1, position);
            }
        }
        finish_frame(fCrew.separateDone);
    }
}

// Waits for a frame in progress, so that no render thread moves a cursor or
// removes a node while the walk reads them.
void FFTVisual::FileChanged(char* path) {
    if (acquire_sem(fDataLock) != B_OK)
        return;
    for (int32 cell = kCellCount - 1; cell >= 0; cell--) {
        subscriber_list* current = fChains.cursors[cell];
        if (current && current->ops && current->ops->file_changed)
            current->ops->file_changed(current->data, path);
    }
    for (subscriber_list* node = fChains.separate; node; node = node->next) {
        if (node->ops->file_changed)
            node->ops->file_changed(node->data, path);
    }
    release_sem(fDataLock);
}
