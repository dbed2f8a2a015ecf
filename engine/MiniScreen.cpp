// The screen split: 1, 4, 16 or 64 cells, and what every cell subscriber is
// told about its cell. See CellLayout.h for how the cells share the picture.

#include <math.h>
#include <string.h>

#include "engine/CellLayout.h"
#include "engine/FFTVisual.h"
#include "platform/interface/Bitmap.h"

// Rounded down to whole pixels, so that the rectangle is the cell the render
// threads hand out and the output shows (equal to (right + 1) / d - 1 for
// pictures whose sides are multiples of d).
BRect FFTVisual::MiniBounds(int32 d) {
    BRect bounds = fBitmap->Bounds();
    if (d <= 1)
        return bounds;
    bounds.right = floorf((bounds.right + 1) / d) - 1;
    bounds.bottom = floorf((bounds.bottom + 1) / d) - 1;
    return bounds;
}

void FFTVisual::ScreenChanged(mini_screen mode) {
    fMiniMode = mode;
    if (fBitmap->Bits())
        memset(fBitmap->Bits(), 0, fBitmap->BitsLength());
    if (!is_split_mode(mode))
        return;
    // All 64 chains are told, also those the mode leaves out; the separate
    // chain only hears of the split when it is added.
    for (int32 cell = 0; cell < kCellCount; cell++) {
        for (subscriber_list* node = fChains.cells[cell]; node; node = node->next) {
            if (node->ops->screen_modified)
                node->ops->screen_modified(node->data, MiniBounds(1 << mode), fBitmap->ColorSpace(),
                                           fMiniMode, cell);
        }
    }
}
