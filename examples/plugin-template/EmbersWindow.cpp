#include "EmbersWindow.h"

#include "platform/interface/Bitmap.h"
#include "platform/interface/View.h"
#include "platform/support/Errors.h"

namespace {
constexpr BRect kFrame(240, 140, 495, 395);
constexpr BRect kPicture(0, 0, 255, 255);
} // namespace

EmbersWindow::EmbersWindow()
    : BWindow(kFrame, "Embers", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE) {
    fView = new BView(kPicture, "fire", B_FOLLOW_ALL_SIDES, 0);
    fView->SetViewColor(B_TRANSPARENT_COLOR);
    AddChild(fView);
    // A 32-bit picture needs no palette; the window server converts it for the screen.
    fBitmap = new BBitmap(kPicture, B_RGB32, false, true);
    fFire.Resize(256, 256, B_RGB32, Fire::Palette());
    Run();
}

EmbersWindow::~EmbersWindow() {
    delete fBitmap;
}

int32 EmbersWindow::Draw(const short* frame, int32 count) {
    if (fClosed)
        return B_ERROR;
    if (IsHidden())
        Show();
    // The last picture must have reached the screen before its bits change.
    fView->Sync();
    fFire.Draw(fBitmap->Bits(), frame, count);
    fView->DrawBitmapAsync(fBitmap, fBitmap->Bounds(), fView->Bounds());
    return B_OK;
}

bool EmbersWindow::QuitRequested() {
    fClosed = true;
    return false;
}
