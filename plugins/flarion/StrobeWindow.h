// flarion's instance window: the whole picture in one colour whose brightness
// follows how much quieter this frame is than the last one drawn. Every method
// runs with the window locked, called by the entries only.
#pragma once

#include "plugins/shell/PluginWindow.h"

class StrobeWindow : public PluginWindow {
public:
    StrobeWindow();

    // [separate-window render thread] Turn check, level update, then the own
    // window filled. 0 when drawn, otherwise the turn check's answer.
    int32 Render(const short* frame, int32 count);
    // [render thread of the cell] Turn check, level update, then the cell's region
    // filled in fColorSpace through flarion::RenderDirect; -1 (buffer untouched,
    // level moved on) for a space it cannot draw.
    int32 RenderDirect(void* bits, const short* frame, int32 count);

    // Average magnitude of the last frame that passed the turn check.
    int32 fLastAverage = 0;
    // Brightness 0..255 of the current frame.
    int32 fStrobeLevel = 0;

private:
    void UpdateLevel(const short* frame, int32 count);
};
