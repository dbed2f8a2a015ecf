#include "plugins/flarion/StrobeWindow.h"

#include "plugins/flarion/strobe_renderer.h"

StrobeWindow::StrobeWindow() {
    Start();
}

void StrobeWindow::UpdateLevel(const short* frame, int32 count) {
    flarion::UpdateStrobe(fLastAverage, fStrobeLevel, frame, count);
}

int32 StrobeWindow::Render(const short* frame, int32 count) {
    const int32 turn = CheckTurnWindow();
    if (turn != B_OK)
        return turn;
    UpdateLevel(frame, count);
    const rgb_color scaled = flarion::ScaledColor(fColor, fStrobeLevel);
    const uint8 index = ScreenIndexForColor(scaled.red, scaled.green, scaled.blue);
    uint8* bits = static_cast<uint8*>(fWindowBitmap->Bits());
    // Waits for the window's earlier drawing to reach the screen before adding this one.
    fView->Sync();
    flarion::RenderWindowBitmap(bits, index);
    fView->DrawBitmapAsync(fWindowBitmap, fWindowBitmap->Bounds(), fView->Bounds());
    return B_OK;
}

int32 StrobeWindow::RenderDirect(void* bits, const short* frame, int32 count) {
    const int32 turn = CheckTurnDirect();
    if (turn != B_OK)
        return turn;
    // The level follows every frame let through, drawn or not.
    UpdateLevel(frame, count);
    return flarion::RenderDirect(bits, shell::CellSizeOf(fCellRect), fColorSpace,
                                 flarion::ScaledColor(fColor, fStrobeLevel), &ScreenIndexForColor);
}
