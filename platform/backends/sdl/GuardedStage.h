// What a display shows through the flash guard: the guard's judgement of a
// screen or window content, kept in an XRGB 8888 stage of the caller's, so
// that the content itself stays the engine's exact picture.
//
// [server thread] Reads the content as a display's scan-out does (a direct
// window may be writing it); never blocks.
#pragma once

#include <vector>

#include "platform/graphics/FlashGuard.h"
#include "platform/graphics/Surface.h"

class GuardedStage {
public:
    // Judges `content` and writes what changes in what may be shown into
    // `stage` (content's size, XRGB 8888, `stagePitch` bytes a row), which
    // must hold what the last call left there. XRGB content is read where
    // it lies; any other space through a copy kept up to date by the
    // `changed` areas (whole on the first call). Answers the areas to show:
    // `changed` and the box of what the guard changed besides (when it lies
    // outside them).
    std::vector<clipping_rect> Pass(const Surface& content, const std::vector<clipping_rect>& changed,
                                    uint8* stage, int32 stagePitch, double seconds);

    // The box around the stage pixels the last Pass wrote (left > right when
    // none): all that changed in the stage, so all a display that already
    // shows the rest of it needs again.
    clipping_rect Written() const { return fWritten; }

    // For a new stage or content: the next call writes the stage whole.
    void Reset();

private:
    FlashGuard fGuard;
    std::vector<uint32> fConverted; // content of another space in XRGB, undamped
    int32 fConvertedWidth = 0;
    clipping_rect fWritten{0, 0, -1, -1};
};
