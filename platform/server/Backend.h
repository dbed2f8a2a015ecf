// The seam between the window server and what presents its screen: headless
// (memory only, input from automation) or a real display (the sdl backend).
// A backend is chosen at start-up from a table of {name, create} entries;
// VX_BACKEND (or the configuration) may force one. Only the backends' own
// folders include their libraries.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "platform/kernel/OS.h"
#include "platform/server/ScreenOverlay.h"
#include "platform/server/WindowDefs.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/Point.h"

// A window of the server as a backend with native windows shows it: one
// window of the desktop each, showing exactly the window's content.
struct NativeWindowState {
    uint64 id = 0; // never reused while the server runs
    std::string title;
    clipping_rect frame = {0, 0, -1, -1}; // content area, screen coordinates
    window_look look = B_TITLED_WINDOW_LOOK;
    window_feel feel = B_NORMAL_WINDOW_FEEL;
    uint32 flags = 0;
    bool shown = false;
    bool fullScreen = false;
    bool active = false; // the server sends it the keys
    bool operator==(const NativeWindowState&) const = default;
};

// How a backend hands user input to the server. [server thread]: backends
// call these only from Pump(). None blocks.
class InputSink {
public:
    virtual ~InputSink() = default;
    // Pointer position in screen coordinates and the buttons held (a bit per
    // button, B_PRIMARY_MOUSE_BUTTON ...).
    virtual void PointerEvent(BPoint where, uint32 buttons) = 0;
    // A key pressed or released: its UTF-8 bytes (1 to 4), a key code (0 when
    // unknown) and the modifiers held.
    virtual void KeyEvent(bool down, const char* bytes, int32 key, uint32 modifiers) = 0;
    // The user closed the display's window: the server quits every window.
    virtual void CloseRequested() = 0;
    // Another program dropped files (paths, in the order it gave them) at
    // `where` on the screen (the one-window desktop).
    virtual void FilesDropped(BPoint where, const std::vector<std::string>& paths) {
        (void)where;
        (void)paths;
    }

    // Native windows only. The pointer over (or, while a button is held,
    // grabbed by) window `id`, at `local` in its content's coordinates.
    virtual void WindowPointerEvent(uint64 id, BPoint local, uint32 buttons) {
        (void)id;
        (void)local;
        (void)buttons;
    }
    // The desktop focused the window (it gets the keys from now on).
    virtual void WindowActivated(uint64 id) { (void)id; }
    // The window manager moved it: its content's top left on the desktop.
    virtual void WindowMoved(uint64 id, int32 left, int32 top) {
        (void)id;
        (void)left;
        (void)top;
    }
    // The user asked to close it (the window manager's close button).
    virtual void WindowCloseRequested(uint64 id) { (void)id; }
    // Its content must be presented again, whole (uncovered, resized, shown).
    virtual void WindowExposed(uint64 id) { (void)id; }
    // Another program dropped files (paths, in its order) on window `id`, at
    // `local` in its content's coordinates.
    virtual void WindowFilesDropped(uint64 id, BPoint local, const std::vector<std::string>& paths) {
        (void)id;
        (void)local;
        (void)paths;
    }
    // Minimised or back: while not viewable, nothing needs drawing in it.
    virtual void WindowViewable(uint64 id, bool viewable) {
        (void)id;
        (void)viewable;
    }
};

// Every call comes with the server's lock held (from the server thread, or
// from a thread changing the screen or a window's mode), so the
// screen's pixels outside direct windows do not change during a call. Direct
// windows write their visible parts at any time; reading them races with those
// writes by design, as a display's scan-out does.
class Backend {
public:
    virtual ~Backend() = default;

    // The screen exists (or was replaced: new size, space or memory). `screen`
    // stays valid until the next ScreenChanged or Stop. `input` lives longer than
    // the backend. B_OK, or an error when the display cannot be opened.
    virtual status_t Start(const Surface& screen, InputSink* input) = 0;
    virtual void ScreenChanged(const Surface& screen) = 0;
    // These rectangles of the screen were repainted; show them.
    virtual void Present(const Surface& screen, const std::vector<clipping_rect>& changed) = 0;
    // A direct window went full screen or back (a display may follow).
    virtual void FullScreenChanged(bool fullScreen) = 0;
    // Collect pending input and feed it to the sink. Called once per turn of the
    // server loop, and at least every PollInterval() while it runs.
    virtual void Pump() = 0;
    // How long the server may sleep without calling Pump; B_INFINITE_TIMEOUT
    // when the backend has no input of its own or gives an InputHandle.
    virtual bigtime_t PollInterval() const = 0;
    // A descriptor that turns readable when input waits, or -1. Right after
    // Pump returns, no input may be left waiting anywhere but behind it. The
    // server sleeps on it (without its lock, calling nothing of the backend)
    // instead of waking every PollInterval().
    virtual int InputHandle() const { return -1; }
    // Just before the server sleeps on InputHandle(): whether input was read
    // from it meanwhile (by showing the screen, say) and waits in a queue.
    virtual bool InputWaiting() { return false; }
    // True when the screen is shown on a real display.
    virtual bool HasDisplay() const = 0;
    // The whole display's size in pixels (what full screen takes), when
    // there is a display; false otherwise.
    virtual bool DisplaySize(int32* width, int32* height) {
        (void)width;
        (void)height;
        return false;
    }
    // Before Start: the part of the display a window may take, when there is
    // a display; false otherwise.
    virtual bool UsableDisplaySize(int32* width, int32* height) {
        (void)width;
        (void)height;
        return false;
    }
    // The name a display shows for the screen (its window's title); also
    // right after Start. Backends without a display ignore it.
    virtual void SetTitle(const char* title) { (void)title; }
    // The overlay to blend over what is presented from now on, or null for
    // none. Valid until the next call. Backends without a display ignore it.
    virtual void SetOverlay(const ScreenOverlay* overlay) { (void)overlay; }
    // True when each window is a window of the desktop (the calls below);
    // then the screen itself is shown nowhere, and Present has nothing to do.
    virtual bool NativeWindows() const { return false; }
    // A window appeared or changed (title, frame, shown, full screen, focus).
    virtual void WindowChanged(const NativeWindowState& state) { (void)state; }
    // The window went; its id is not used again.
    virtual void WindowGone(uint64 id) { (void)id; }
    // These rectangles (content coordinates) of the window's content changed;
    // `content` is valid during the call only. The window's pixels may be
    // written meanwhile by a direct window (a torn picture, as a scan-out).
    virtual void PresentWindow(uint64 id, const Surface& content, const std::vector<clipping_rect>& changed) {
        (void)id;
        (void)content;
        (void)changed;
    }
    // Before Start: whether what a person sees is kept from flashing (on
    // unless the user allowed flashing). Backends without a display ignore it.
    virtual void GuardFlashes(bool on) { (void)on; }
    // Close the display. No call follows but ThreadEnding.
    virtual void Stop() = 0;
    // From the server thread, its loop over, the lock held: the thread ends.
    // A backend frees what its display library keeps for that thread.
    virtual void ThreadEnding() {}
};

struct backend_entry {
    const char* name;
    std::unique_ptr<Backend> (*create)();
    // Whether it can work here (a display present, the library loaded); null
    // means always. Asked only when no backend is forced.
    bool (*available)();
};

// [any thread] Adds a backend to the table (e.g. from a static initialiser of
// the backend's library). The built-in headless entry is always there. Later
// registrations are preferred when choosing automatically.
void register_server_backend(const backend_entry& entry);
// [any thread] The table, headless first.
std::vector<backend_entry> server_backends();
// [any thread] Makes the backend named `forced` (when not empty), else the
// most recently registered available one, else headless. A forced name that is
// not in the table falls back to headless.
std::unique_ptr<Backend> create_server_backend(const std::string& forced, std::string* chosenName);
