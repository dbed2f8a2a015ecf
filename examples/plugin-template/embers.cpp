// Embers: a visual plug-in for Vortaxis, built with the SDK outside the
// Vortaxis source tree. Two fires burn, fed by the spectrum: the left
// channel's warm one on the left, the right channel's cold one on the right,
// the first values of each in the middle. In a cell chain it draws into its
// cell and hands the cell on when a new song starts; in the separate chain it
// draws into a window of its own. Copy this folder to start a plug-in.
//
// What the engine calls, and from where:
//   instantiate, screen_modified, destroy  the thread that adds or removes the
//                                          plug-in, or changes the split
//   direct                                 the render thread of the cell
//   window_filter                          the separate chain's render thread
//   file_changed                           the player's thread
// so the cell's state has a lock of its own, and the window its window lock.

#include <stdint.h>

#include <mutex>

#include "EmbersWindow.h"
#include "fire.h"
#include "interface/plugin_interface.h"
#include "platform/app/Application.h"
#include "platform/interface/Alert.h"
#include "platform/server/AppServer.h"
#include "platform/support/Errors.h"
#include "platform/support/Rect.h"

namespace {

struct Embers {
    std::mutex lock; // guards cell and songChanged
    Fire cell;
    bool songChanged = false;
    EmbersWindow* window = nullptr; // quits itself; guarded by its window lock
};

// One edge of a cell rectangle in pixels; nothing below one pixel.
int32 Extent(float low, float high) {
    const float extent = high - low + 1.0f;
    return extent >= 1.0f && extent < 1e6f ? int32(extent) : 0;
}

} // namespace

extern "C" {

static void embers_file_changed(void* data, char*) {
    Embers* embers = static_cast<Embers*>(data);
    std::lock_guard guard(embers->lock);
    embers->songChanged = true;
}

static int32_t embers_screen_modified(void* data, BRect frame, color_space space, mini_screen, int32_t) {
    Embers* embers = static_cast<Embers*>(data);
    // The palette of an 8-bit screen is the window server's: ask it here,
    // before taking the lock, and never while drawing.
    const Fire::Palette palette = space == B_CMAP8 ? Fire::ScreenPalette() : Fire::Palette();
    std::lock_guard guard(embers->lock);
    embers->cell.Resize(Extent(frame.left, frame.right), Extent(frame.top, frame.bottom), space, palette);
    return 0;
}

// 0: drawn, keep the cell. B_TIMED_OUT: a new song began, so the cell goes to
// the chain's next plug-in. -1: no cell to draw yet, or a colour space this
// plug-in cannot draw; the engine removes it.
static int32_t embers_direct(void* data, void* bits, const short*, const short* frame, int32_t count, void*) {
    Embers* embers = static_cast<Embers*>(data);
    std::lock_guard guard(embers->lock);
    if (!embers->cell.CanDraw())
        return B_ERROR;
    if (embers->songChanged) {
        embers->songChanged = false;
        return B_TIMED_OUT;
    }
    embers->cell.Draw(bits, frame, count);
    return 0;
}

// In the separate chain any answer but 0 removes the plug-in, so a new song
// changes nothing here. -1 once the user closed the window.
static int32_t embers_window_filter(void* data, const short*, const short* frame, int32_t count, void*) {
    EmbersWindow* window = static_cast<Embers*>(data)->window;
    if (!window->Lock())
        return B_ERROR;
    const int32 result = window->Draw(frame, count);
    window->Unlock();
    return result;
}

static visual_ops embers_ops = {
    VX_VISUAL_OPS_MAGIC,
    VX_OPS_VERSION,
    embers_file_changed,
    nullptr, // filter: the engine's own
    nullptr, // configure: no settings
    nullptr,
    nullptr,
    nullptr,
    embers_screen_modified,
    nullptr, // restart: the fire carries on where it was
    embers_window_filter,
    embers_direct,
};

static visual_ops* embers_instantiate(void** data, const char*, const char*, uint32_t, plugin_info*) {
    Embers* embers = new Embers;
    embers->window = new EmbersWindow();
    *data = embers;
    return &embers_ops;
}

static void embers_destroy(visual_ops*, void* data) {
    Embers* embers = static_cast<Embers*>(data);
    if (!embers)
        return;
    // Quit deletes the window once its loop has ended.
    if (embers->window->Lock())
        embers->window->Quit();
    delete embers;
}

static const char kAboutText[] = "Embers by the Vortaxis authors: a fire for each channel\n"
                                 "Made with the Vortaxis plug-in SDK\n";

static int32_t embers_about() {
    BAlert* alert =
        new BAlert("About Embers", kAboutText, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    return alert->Go();
}

static plugin_descriptor embers_descriptor = {
    VX_PLUGIN_DESCRIPTOR_MAGIC,
    VX_DESCRIPTOR_VERSION,
    "sdk-embers",
    VX_PLUGIN_VERSION,
    VX_VISUAL_PLUGIN_FLAG,
    "Embers",
    kAboutText,
    embers_about,
    nullptr, // no settings outside an instance
    embers_instantiate,
    embers_destroy,
};

static plugin_descriptor* embers_list[] = {&embers_descriptor, nullptr};

// The one name the image exports.
__attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {
    return embers_list;
}

} // extern "C"

// Started as a program, the image shows its about box.
int main(int, char**) {
    BApplication* application = new BApplication("application/x-vnd.vortaxis-embers");
    embers_about();
    delete application;
    // The alert was the only window: no window server runs on into the exit.
    app_server_stop();
    return 0;
}
