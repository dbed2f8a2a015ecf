// bivane's instance window: the two scopes, drawn into the own window or into a
// cell of the engine's picture. Every method runs with the window locked, called
// by the entries only.
#pragma once

#include "plugins/shell/PluginWindow.h"

class VivodaDididWindow : public PluginWindow {
public:
    VivodaDididWindow();

    // [separate-window render thread] Turn check, then the frame into the own
    // window. 0 when drawn, otherwise the turn check's answer and nothing drawn.
    int32 Render(const short* frame, int32 count);
    // [render thread of the cell] Turn check, then the frame into the cell's
    // region in fColorSpace through bivane::RenderDirect; -1 (buffer untouched)
    // for a space it cannot draw.
    int32 RenderDirect(void* bits, const short* frame, int32 count);
    // The cell's region as bytes, 16-bit and 32-bit words, for callers that
    // know the depth; each answers 0.
    int32 Render8(int8* bits, const short* frame, int32 count);
    int32 Render16(int16* bits, const short* frame, int32 count);
    int32 Render32(int32* bits, const short* frame, int32 count);
};
