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
};
