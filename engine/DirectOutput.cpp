// The picture goes straight into the frame buffer: DirectConnected keeps the
// description of the window's place in it, and RenderDirectWindow copies the
// cells into the visible rectangles after every frame. When the window's
// visible part grows (a menu or window above it went away), the picture is
// copied at once too, so that no frame has to come first: the server leaves
// the covered pixels as they were.

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "engine/CellLayout.h"
#include "engine/FFTVisual.h"
#include "engine/cell_copy.h"
#include "platform/interface/Bitmap.h"

void FFTVisual::DirectConnected(direct_buffer_info* info) {
    if (acquire_sem(fConnectLock) != B_OK)
        return;
    SwitchContext(info);
    release_sem(fConnectLock);
}

void ScreenLink::Describe(const direct_buffer_info& info) {
    windowBounds = info.window_bounds;
    frameBits = static_cast<uint8*>(info.bits);
    bytesPerRow = info.bytes_per_row;
    bytesPerPixel = info.bits_per_pixel / 8;
    const int32 count = std::max<int32>(info.clip_list_count, 0);
    if (!clipList || count != clipCount) {
        free(clipList);
        clipList = static_cast<clipping_rect*>(malloc(std::max<int32>(count, 1) * sizeof(clipping_rect)));
    }
    clipCount = count;
    memcpy(clipList, info.clip_list, count * sizeof(clipping_rect));
}

void ScreenLink::Forget() {
    free(clipList);
    clipList = nullptr;
    connected = false;
}

void FFTVisual::SwitchContext(direct_buffer_info* info) {
    switch (info->buffer_state & B_DIRECT_MODE_MASK) {
    case B_DIRECT_STOP:
        // The description, the clip list and the picture stay as they are.
        fLink.connected = false;
        return;
    case B_DIRECT_START:
        fLink.connected = true;
        break;
    case B_DIRECT_MODIFY:
        break;
    default:
        return;
    }

    fLink.Describe(*info);
    const clipping_rect window = fLink.windowBounds;
    const BRect wanted(0, 0, float(window.right - window.left), float(window.bottom - window.top));
    if (info->pixel_format != fBitmap->ColorSpace() || fBitmap->Bounds() != wanted) {
        // Also clearing the new picture and telling the cells about it happen
        // under the data lock, so that no frame is drawn in between.
        const bool locked = acquire_sem(fDataLock) == B_OK;
        fConnectionHoldsData.store(locked, std::memory_order_release);
        delete fBitmap;
        fBitmap = new BBitmap(wanted, info->pixel_format, false, false);
        ScreenChanged(fMiniMode);
        if (locked) {
            fConnectionHoldsData.store(false, std::memory_order_release);
            release_sem(fDataLock);
        }
    }

    // Without waiting: a frame holding the data lock copies its own picture
    // under the connect lock, after this hook has returned. While this copy
    // holds the lock, Input waits for it rather than dropping its block.
    if (acquire_sem_etc(fDataLock, 1, B_RELATIVE_TIMEOUT, 0) == B_OK) {
        fConnectionHoldsData.store(true, std::memory_order_release);
        CopyPicture();
        fConnectionHoldsData.store(false, std::memory_order_release);
        release_sem(fDataLock);
    }
}

// Reads only the picture's cells and writes only inside the clip rectangles.
// A frame buffer whose pixel size differs from the picture's gets nothing.
int32 FFTVisual::RenderDirectWindow() {
    fLink.screen.WaitForRetrace();
    CopyPicture();
    return 0;
}

bool FFTVisual::CopyLayout(CellLayout* cells) {
    const int32 bpp = fLink.bytesPerPixel;
    if (!fBitmap || !fBitmap->Bits() || bpp <= 0 || bpp != bytes_per_pixel(fBitmap->ColorSpace()) ||
        !fLink.frameBits)
        return false;
    const BRect bounds = fBitmap->Bounds();
    *cells = cell_layout(bounds.IntegerWidth() + 1, bounds.IntegerHeight() + 1, bpp, fMiniMode);
    return true;
}

void FFTVisual::CopyPicture() {
    CellLayout cells;
    if (!CopyLayout(&cells))
        return;
    copy_cells_to_screen(static_cast<const uint8*>(fBitmap->Bits()), cells, fLink.frameBits,
                         fLink.bytesPerRow, fLink.windowBounds.left, fLink.windowBounds.top, fLink.clipList,
                         fLink.clipCount);
    FrameDrawn();
}

void FFTVisual::CopyCell(int32 cell, const CellLayout& cells) {
    copy_cell_to_screen(static_cast<const uint8*>(fBitmap->Bits()), cells, cell, fLink.frameBits,
                        fLink.bytesPerRow, fLink.windowBounds.left, fLink.windowBounds.top, fLink.clipList,
                        fLink.clipCount);
}

// A cell drew this frame exactly when the frame recorded it in use; the others
// (outside the split, empty chains, one that just dropped out) still show what
// their part of the picture holds, as the whole copy would.
void FFTVisual::CopyIdleCells() {
    CellLayout cells;
    if (!CopyLayout(&cells))
        return;
    const int32 count = cells.perSide * cells.perSide;
    for (int32 cell = 0; cell < count; cell++) {
        if (!fCrew.cellShared[cell].load(std::memory_order_relaxed))
            CopyCell(cell, cells);
    }
}
