/*
 * Draws one frame per call, either into the window's own bitmap or straight into the caller's
 * pixels. Both paths ask the turn check first and hand back its answer, with nothing drawn, unless
 * it is B_OK.
 */
#include "plugins/bivane/VivodaDididWindow.h"

#include "plugins/bivane/scope_renderer.h"

VivodaDididWindow::VivodaDididWindow() {
    Start();
}

int32 VivodaDididWindow::Render(const short* frame, int32 count) {
    const int32 turn = CheckTurnWindow();
    if (turn != B_OK)
        return turn;
    const rgb_color color = shell::ColorOf(fColor);
    // The bitmap holds palette indexes, so the colour is converted before drawing.
    const uint8 index = ScreenIndexForColor(color.red, color.green, color.blue);
    bivane::RenderWindowBitmap(static_cast<uint8*>(fWindowBitmap->Bits()), index, frame, count);
    // Waits for the window's earlier drawing to reach the screen before adding this one.
    fView->Sync();
    fView->DrawBitmapAsync(fWindowBitmap, fWindowBitmap->Bounds(), fView->Bounds());
    return B_OK;
}

int32 VivodaDididWindow::RenderDirect(void* bits, const short* frame, int32 count) {
    const int32 turn = CheckTurnDirect();
    if (turn != B_OK)
        return turn;
    // The converter goes along as a function because only 8-bit cells need an index.
    return bivane::RenderDirect(bits, shell::CellSizeOf(fCellRect), fColorSpace, fColor, &ScreenIndexForColor,
                                frame, count);
}
