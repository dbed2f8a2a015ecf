// The engine window's life: construction, its two messages, closing, quitting
// and teardown.

#include "engine/FFTVisual.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/EventView.h"
#include "engine/LiveEngines.h"
#include "engine/frame_transform.h"
#include "platform/app/Application.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Screen.h"
#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"

FFTVisual* win = nullptr;

namespace {

const char kPluginDirectoryName[] = "FFT Plugins";
// How long a quit waits for a panel's lock before it ends that panel's alerts again.
constexpr bigtime_t kAlertEndRetry = 50000;

// $XDG_DATA_HOME/vortaxis/FFT Plugins, or ~/.local/share/... where the variable
// is unset, empty or relative (which the base directory rules say to ignore).
// Empty when there is no home either.
std::string user_plugin_folder() {
    std::string base;
    const char* data = getenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    if (data && data[0] == '/')
        base = data;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return "";
    return base + "/vortaxis/" + kPluginDirectoryName;
}

// A player installed into the user's data folder would otherwise load every
// image twice from one folder.
bool same_directory(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

} // namespace

FFTVisual::FFTVisual()
    : BDirectWindow(BRect(100, 100, 739, 579), "FFT Window", B_TITLED_WINDOW,
                    B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE) {
    BScreen screen(B_MAIN_SCREEN_ID);
    fBitmap = new BBitmap(BRect(0, 0, 639, 479), screen.ColorSpace(), false, false);

    fEventView = new EventView(Bounds(), this);
    if (Lock()) {
        AddChild(fEventView);
        fEventView->MakeFocus(true);
        Unlock();
    }

    FindPluginDirectory();

    fCrew.CreateStartSemaphores();
    fDirectLock = create_sem(1, "direct window lock");
    fDataLock = create_sem(1, "data lock");
    fConnectLock = create_sem(1, "connect lock");
    fCrew.CreateCellSemaphores();

    Run();
    StartRenderThreads();
    // The weight table is filled here so that the first block does not pay for it.
    PrepareSpectrumTransform();
    LoadPlugins();
}

// "FFT Plugins" lives beside the running program's file: the host player's,
// since the engine runs in the host's process.
void FFTVisual::FindPluginDirectory() {
    app_info info;
    if (!be_app || be_app->GetAppInfo(&info) != B_OK)
        return;
    BEntry program(&info.ref, false);
    BDirectory parent;
    if (program.GetParent(&parent) != B_OK)
        return;
    // An existing directory (or one that cannot be made) is not an error here:
    // whatever exists under the name is opened, and an unusable one yields no plug-ins.
    parent.CreateDirectory(kPluginDirectoryName, nullptr);
    fShelf.folder = new BDirectory(&parent, kPluginDirectoryName);

    const std::string user = user_plugin_folder();
    BEntry folder(user.c_str(), true);
    if (user.empty() || !folder.IsDirectory() || same_directory(user, fShelf.folder->Path()))
        return;
    fShelf.userFolder = new BDirectory(user.c_str());
}

void FFTVisual::StartRenderThreads() {
    fCrew.Start(this);
}

void FFTVisual::MessageReceived(BMessage* message) {
    switch (message->what) {
    case kFullScreenMessage:
        SetFullScreen(!IsFullScreen());
        break;
    case kScreenMessage: {
        int32 mode = 0;
        message->FindInt32(VX_MINI_FIELD, &mode);
        // The connect lock as well, taken first as everywhere: clearing the
        // picture must not overlap a copy to the screen that reads it.
        if (acquire_sem(fConnectLock) != B_OK)
            break;
        if (acquire_sem(fDataLock) == B_OK) {
            ScreenChanged(mode);
            release_sem(fDataLock);
        }
        release_sem(fConnectLock);
        break;
    }
    default:
        // Not passed on to the base class.
        break;
    }
}

bool FFTVisual::QuitRequested() {
    if (Lock()) {
        Hide();
        Unlock();
        fQuitting = true;
    }
    return false;
}

void FFTVisual::Quit() {
    fLink.connected = false;
    fQuitting = true;

    // The handlers are the control panel's lists. Quitting one window may delete
    // the handlers of later nodes, so their loopers are collected first, while
    // the lists cannot unregister, and each is quit only if it still exists.
    const std::vector<BLooper*> loopers = fHandlers.TakeLoopers(this);
    for (BLooper* looper : loopers) {
        // A panel showing an about box waits in it holding its own lock; the
        // quit ends the box (and any it opens meanwhile) to get the lock.
        status_t locked;
        do
            end_alerts_waited_in(looper);
        while ((locked = BLooper::LockLooperWithTimeout(looper, kAlertEndRetry)) == B_TIMED_OUT);
        if (locked == B_OK)
            looper->Quit();
    }

    if (Lock())
        BDirectWindow::Quit();
}

FFTVisual::~FFTVisual() {
    // Direct access stopped when the window's loop ended, before this runs, so
    // DirectConnected is not called any more. Blocks already inside the engine
    // finish their frame; later ones are refused.
    fQuitting = true;
    fLink.connected = false;
    RetireEngine(this);

    // No frame is being rendered from here on: the transform would need this lock.
    acquire_sem(fDataLock);
    DestroyChain(&fChains.separate);
    for (int32 cell = kCellCount - 1; cell >= 0; cell--)
        DestroyChain(&fChains.cells[cell]);

    delete fBitmap;
    fBitmap = nullptr;
    fLink.Forget();

    fCrew.Stop();
    fCrew.DeleteSemaphores();
    delete_sem(fDirectLock);
    delete_sem(fDataLock);

    ReleasePlugins();
    delete_sem(fConnectLock);

    FFTVisual* self = this;
    std::atomic_ref<FFTVisual*>(win).compare_exchange_strong(self, nullptr);
}

void FFTVisual::DestroyChain(subscriber_list** head) {
    fChains.Destroy(head);
}

void FFTVisual::ReleasePlugins() {
    UnloadPlugins();
    delete fShelf.folder;
    fShelf.folder = nullptr;
    delete fShelf.userFolder;
    fShelf.userFolder = nullptr;
}
