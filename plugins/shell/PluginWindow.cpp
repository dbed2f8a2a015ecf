#include "plugins/shell/PluginWindow.h"

#include "platform/interface/Screen.h"
#include "plugins/shell/SettingsView.h"

namespace {
// Where the own window first appears; its content area is 256 x 256.
constexpr BRect kWindowFrame(200, 100, 455, 355);
constexpr BRect kPictureBounds(0, 0, 255, 255);
} // namespace

PluginWindow::PluginWindow()
    : BWindow(kWindowFrame, "VivodaDidid", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE,
              B_CURRENT_WORKSPACE) {
    fTimer = new BStopWatch("timer", true);
    fView = new BView(kPictureBounds, "view", B_FOLLOW_ALL_SIDES, 0);
    fView->SetViewColor(B_TRANSPARENT_COLOR);
    fView->SetHighColor(255, 255, 255, 255);
    fView->SetFontSize(20);
    AddChild(fView);
    fWindowBitmap = new BBitmap(kPictureBounds, B_CMAP8, false, true);
}

void PluginWindow::Start() {
    fAlive = true;
    Run();
}

PluginWindow::~PluginWindow() {
    delete fTimer;
    delete fWindowBitmap;
}

void PluginWindow::MessageReceived(BMessage* message) {
    if (!handle_settings_message(this, message))
        BWindow::MessageReceived(message);
}

void PluginWindow::Quit() {
    fAlive = false;
    if (fConfigView != nullptr) {
        BWindow* settings = fConfigView->Window();
        // The plug-in window is locked first, then the settings window.
        if (settings != nullptr && settings->Lock())
            settings->Quit();
    }
    BWindow::Quit();
}

bool PluginWindow::QuitRequested() {
    fAlive = false;
    return false;
}

void PluginWindow::FileChange(char* path) {
    fSongCount++;
    SetTitle(path);
}

int32 PluginWindow::ScreenModified(BRect frame, color_space space) {
    fCellRect = frame;
    fColorSpace = space;
    return 0;
}

bool PluginWindow::SetHandler(BHandler* view) {
    if (view == nullptr) {
        fConfigView = nullptr;
        return true;
    }
    if (fConfigView == nullptr) {
        fConfigView = static_cast<BView*>(view);
        return true;
    }
    if (BWindow* settings = fConfigView->Window())
        settings->Show();
    return false;
}

// One screen for the whole process: its palette lookup needs no server, and
// making a BScreen per cell per frame would take the server's lock each time.
uint8 PluginWindow::ScreenIndexForColor(uint8 red, uint8 green, uint8 blue) {
    static const BScreen screen(B_MAIN_SCREEN_ID);
    return screen.IndexForColor(red, green, blue, 255);
}

// A turn is the frames drawn in a row; it ends when a limit is reached, and the
// next call after the B_TIMED_OUT answer starts a new one.
int32 PluginWindow::CheckTurnDirect() {
    if (!fAlive)
        return B_ERROR;
    if (fTimeLimit > 0) {
        if (fYielded) {
            fYielded = false;
            fSongCount = 0;
            fTimer->Reset();
        } else if (fTimer->ElapsedTime() > fTimeLimit * 1000) {
            fYielded = true;
            return B_TIMED_OUT;
        }
    }
    return CheckSongLimit();
}

// In the own window the stopwatch stands still while the turn is given away, and
// a new turn keeps the songs already counted.
int32 PluginWindow::CheckTurnWindow() {
    if (!fAlive)
        return B_ERROR;
    if (fTimeLimit > 0) {
        if (fYielded) {
            fYielded = false;
            fTimer->Reset();
            fTimer->Resume();
        } else if (fTimer->ElapsedTime() > fTimeLimit * 1000) {
            fTimer->Suspend();
            fYielded = true;
            return B_TIMED_OUT;
        }
    }
    return CheckSongLimit();
}

int32 PluginWindow::CheckSongLimit() {
    if (fSongLimit > 0) {
        if (fYielded) {
            fYielded = false;
            fSongCount = 0;
            fTimer->Reset();
        }
        if (fSongCount >= fSongLimit) {
            fYielded = true;
            return B_TIMED_OUT;
        }
    }
    return B_OK;
}
