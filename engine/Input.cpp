// The heartbeat: one audio block becomes one spectrum frame, drawn by every
// chain and then copied to the screen.

#include <stdlib.h>

#include "engine/FFTVisual.h"
#include "engine/spectrum_transform.h"

// Block sizes the transform is not made for keep to the arrays: an odd last
// value and the pairs past the largest power of two are not transformed and
// reach the plug-ins as 0 (see spectrum_transform.h); a negative count is an
// empty block, and so is a block without samples.
int32 FFTVisual::Input(const int16* samples, int32 count) {
    if (fQuitting)
        return -1;
    if (count < 0 || !samples)
        count = 0;

    const int32 pairs = SpectrumPairCount(count);
    float* left = static_cast<float*>(malloc(pairs * sizeof(float)));
    float* right = static_cast<float*>(malloc(pairs * sizeof(float)));
    TransformSpectrum(samples, count, left, right);

    const status_t locked = acquire_sem_etc(fDataLock, 1, B_RELATIVE_TIMEOUT, 0);
    if (locked != B_OK) {
        free(left);
        free(right);
        // Busy: the block is dropped. Any other failure means the lock is no
        // longer usable, and nothing may be drawn without it.
        return locked != B_WOULD_BLOCK && fQuitting ? -1 : 0;
    }
    RenderFrame(samples, count, left, right);
    release_sem(fDataLock);

    if (acquire_sem(fConnectLock) == B_OK) {
        if (fConnected)
            RenderDirectWindow();
        release_sem(fConnectLock);
    }
    return 0;
}

// [host audio thread, holding the data lock] Hands the frame to the 65 render
// threads and waits until all of them are done. Frees the working arrays.
void FFTVisual::RenderFrame(const int16* samples, int32 count, float* left, float* right) {
    fLastInput = samples;
    fFrame = static_cast<int16*>(malloc(count * sizeof(int16)));
    fFrameCount = count;
    FillSpectrumFrame(left, right, count, fFrame);
    free(left);
    free(right);

    release_sem(fIndependentSem);
    acquire_sem(fDirectLock);
    release_sem_etc(fMiniSem, kCellCount, 0);
    acquire_sem_etc(fDirectSem, kCellCount, 0, 0);
    release_sem(fDirectLock);
    acquire_sem(fIndirectSem);

    free(fFrame);
    fFrame = nullptr;
}
