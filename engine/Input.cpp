// The heartbeat: one audio block becomes one spectrum frame, drawn by every
// chain and then copied to the screen.

#include "engine/CellLayout.h"
#include "engine/FFTVisual.h"
#include "engine/frame_handoff.h"
#include "engine/frame_transform.h"
#include "platform/interface/Bitmap.h"

// Block sizes the transform is not made for keep to the arrays: an odd last
// value and the pairs past the largest power of two are not transformed and
// reach the plug-ins as 0 (see frame_transform.h); a negative count is an
// empty block, and so is a block without samples.
int32 FFTVisual::Input(const int16* samples, int32 count) {
    if (fQuitting)
        return -1;
    if (count < 0 || !samples)
        count = 0;

    // The retrace comes before the frame rather than between its drawing and
    // its copy, so that each cell thread can copy its own cell to the screen
    // as soon as it has drawn it, while the bytes are still in its core's
    // cache; the copy still follows the retrace. B_ERROR: no retrace clock.
    const bool retraced = fLink.connected && fLink.screen.WaitForRetrace() != B_TIMED_OUT;

    status_t locked = acquire_sem_etc(fDataLock, 1, B_RELATIVE_TIMEOUT, 0);
    // The connection thread holds the lock only to replace or copy the
    // picture when the window's place changes (a window that has just been
    // shown, say): no frame is in progress, the job is short, and dropping
    // the block would lose the first frame after a plug-in is added. Wait for
    // it; were the lock passed on meanwhile, this block waits for that holder
    // too, which holds nothing Input needs.
    if (locked == B_WOULD_BLOCK && fConnectionHoldsData.load(std::memory_order_acquire))
        locked = acquire_sem(fDataLock);
    if (locked != B_OK) {
        // Busy: the block is dropped. Any other failure means the lock is no
        // longer usable, and nothing may be drawn without it.
        return locked != B_WOULD_BLOCK && fQuitting ? -1 : 0;
    }
    // The connect lock keeps the frame-buffer description from changing
    // under the copy. Taken without waiting, since it comes after the data
    // lock here: the server's connection thread may hold it and wait for the
    // data lock. Then this frame is copied after the data lock is released.
    const bool linked = acquire_sem_etc(fConnectLock, 1, B_RELATIVE_TIMEOUT, 0) == B_OK;
    const bool cellsCopy = linked && retraced && fLink.connected;
    fLink.cellsCopy = cellsCopy;
    RenderFrame(samples, count);
    if (cellsCopy)
        CopyIdleCells();
    fLink.cellsCopy = false;
    release_sem(fDataLock);
    // The cells are on the screen: the server may show them. Told after the
    // data lock is released, as the whole copy below tells it.
    if (cellsCopy)
        FrameDrawn();

    if (!linked && acquire_sem(fConnectLock) != B_OK)
        return 0;
    if (!cellsCopy && fLink.connected) {
        if (retraced)
            CopyPicture();
        else
            RenderDirectWindow();
    }
    release_sem(fConnectLock);
    return 0;
}

void SpectrumFrame::Make(const int16* samples, int32 values) {
    const size_t pairs = size_t(SpectrumPairCount(values));
    if (left.size() < pairs) {
        left.resize(pairs);
        right.resize(pairs);
    }
    // Never empty, so that even an empty block's frame pointer is valid.
    if (store.size() < size_t(values) + 1)
        store.resize(size_t(values) + 1);
    TransformSpectrum(samples, values, left.data(), right.data());
    input = samples;
    frame = store.data();
    count = values;
    FillSpectrumFrame(left.data(), right.data(), values, frame);
}

// [host audio thread, holding the data lock] Transforms the block, hands the
// frame to the render threads and waits until all of them are done.
void FFTVisual::RenderFrame(const int16* samples, int32 count) {
    fSpectrum.Make(samples, count);
    HandOffFrame();
    fSpectrum.End();
}

// [frame thread, holding the data lock] Wakes the threads that have something
// to draw: the cells of the current split whose chain is not empty, and the
// separate thread when its chain is not (engine/frame_handoff.h says how and
// why). The others stay parked; nothing they would have done is seen, since a
// cell outside the split or with an empty chain calls no plug-in, and an empty
// separate chain has nobody to call.
void FFTVisual::HandOffFrame() {
    int32 inSplit = 0;
    if (is_split_mode(fMiniMode) && fBitmap && fBitmap->Bits())
        inSplit = 1 << (2 * fMiniMode);
    bool inUse[kCellCount];
    for (int32 cell = 0; cell < kCellCount; cell++)
        inUse[cell] = cell < inSplit && fChains.cells[cell] != nullptr;
    fCrew.RunFrame(fChains.separate != nullptr, inUse);
}
