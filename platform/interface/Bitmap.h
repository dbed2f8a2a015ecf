// Off-screen pixel memory of one block: rows packed one after the other with no
// padding (BytesPerRow() is the width times the bytes per pixel), in B_CMAP8,
// B_RGB15, B_RGBA15, B_RGB16 or B_RGB32 (and B_GRAY8, B_RGB24, B_RGBA32).
//
// A bitmap belongs to whoever made it; its calls are not synchronised, so one
// thread at a time uses it (views draw from it with their window locked).
#pragma once

#include <vector>

#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"
#include "platform/support/SupportDefs.h"

class BBitmap {
public:
    // Width and height come from `bounds` as BRect counts them ((0, 0, 639, 479)
    // is 640 x 480); the left-top is kept as given. The memory is one block and
    // starts zeroed whatever `needsContiguous` says. An invalid rectangle or a
    // colour space without a packing gives an invalid bitmap (InitCheck()
    // B_BAD_VALUE, Bits() null, BitsLength() 0). `acceptsViews` is recorded;
    // views are drawn into windows, not bitmaps.
    BBitmap(BRect bounds, color_space space, bool acceptsViews = false, bool needsContiguous = false);
    ~BBitmap();
    BBitmap(const BBitmap&) = delete;
    BBitmap& operator=(const BBitmap&) = delete;

    status_t InitCheck() const;
    bool IsValid() const;

    // The first byte of the pixel memory, valid for the bitmap's life.
    void* Bits() const;
    // BytesPerRow() * the number of rows.
    int32 BitsLength() const;
    int32 BytesPerRow() const { return fBytesPerRow; }
    BRect Bounds() const { return fBounds; }
    color_space ColorSpace() const { return fSpace; }
    bool AcceptsViews() const { return fAcceptsViews; }
    int32 Width() const { return fWidth; }   // in pixels
    int32 Height() const { return fHeight; } // in rows

    // Copies `length` bytes of pixels given in `space` to the bitmap starting
    // `offset` bytes into it, converting when `space` differs from the
    // bitmap's (whole pixels only). Whatever does not fit is dropped.
    void SetBits(const void* data, int32 length, int32 offset, color_space space);

private:
    BRect fBounds;
    color_space fSpace;
    int32 fWidth = 0;
    int32 fHeight = 0;
    int32 fBytesPerRow = 0;
    bool fAcceptsViews;
    std::vector<uint8> fBits;
};
