// Input entering the server: queued by backends and automation, handed to the
// router on the server thread.
#include <cmath>
#include <utility>

#include "platform/app/Application.h"
#include "platform/server/InputRouter.h"
#include "platform/server/WindowServer.h"

void WindowServer::PointerEvent(BPoint where, uint32 buttons) {
    // The display's pointer does not cut into a click or a drag that
    // automation is making (a window that opens under it gets an "enter").
    if (fInjectedButtons != 0)
        return;
    QueuePointerLocked(where, buttons);
}

void WindowServer::QueuePointerLocked(BPoint where, uint32 buttons) {
    InputEvent event;
    event.where = where;
    event.buttons = buttons;
    fInput.push_back(event);
    fActivity++;
    Wake();
}

void WindowServer::KeyEvent(bool down, const char* bytes, int32 key, uint32 modifiers) {
    InputEvent event;
    event.key = true;
    event.down = down;
    event.bytes = bytes ? bytes : "";
    event.code = key;
    event.modifiers = modifiers;
    fInput.push_back(event);
    fActivity++;
    Wake();
}

void WindowServer::CloseRequested() {
    // On the server thread: ask, never wait.
    for (const auto& window : fStack) {
        BMessage quit(B_QUIT_REQUESTED);
        Post(window.get(), &quit);
    }
    if (be_app)
        be_app->PostMessage(B_QUIT_REQUESTED);
}

namespace {

// Files from another program go to the application as files to open, with
// the window they fell on; no window's views see them.
void post_dropped_files(const std::string& window, BPoint where, const std::vector<std::string>& paths) {
    if (paths.empty() || !be_app)
        return;
    BMessage message(B_REFS_RECEIVED);
    for (const std::string& path : paths) {
        const entry_ref ref{path};
        message.AddRef("refs", &ref);
    }
    if (!window.empty())
        message.AddString("be:window", window);
    message.SetDropInfo(where, BPoint(0, 0));
    be_app->PostMessage(&message);
}

} // namespace

void WindowServer::FilesDropped(BPoint where, const std::vector<std::string>& paths) {
    const int32 x = int32(std::floor(where.x)), y = int32(std::floor(where.y));
    for (const auto& window : fStack) {
        if (window->shown && GeometryLocked(window.get()).Outer().Contains(x, y)) {
            post_dropped_files(window->title, where, paths);
            return;
        }
    }
    post_dropped_files(std::string(), where, paths);
}

void WindowServer::WindowFilesDropped(uint64 id, BPoint local, const std::vector<std::string>& paths) {
    const ServerWindow* window = FindNative(id);
    if (!window)
        return;
    const BPoint where(local.x + float(window->frame.left), local.y + float(window->frame.top));
    post_dropped_files(window->title, where, paths);
}

void WindowServer::InjectPointer(BPoint where, uint32 buttons) {
    std::lock_guard guard(fLock);
    fInjectedButtons = buttons;
    QueuePointerLocked(where, buttons);
    // With no window there is no server thread and nothing to deliver to.
    if (!fThreadRunning)
        ProcessInputLocked();
}

void WindowServer::InjectKey(bool down, const char* bytes, int32 key, uint32 modifiers) {
    std::lock_guard guard(fLock);
    KeyEvent(down, bytes, key, modifiers);
    if (!fThreadRunning)
        ProcessInputLocked();
}

void WindowServer::ProcessInputLocked() {
    while (!fInput.empty()) {
        InputEvent event = std::move(fInput.front());
        fInput.pop_front();
        if (event.key)
            fRouter->Key(event.down, event.bytes, event.code, event.modifiers);
        else
            fRouter->Pointer(event.where, event.buttons, event.window ? FindNative(event.window) : nullptr);
        if (fDeferredActivation != 0 && fRouter->Buttons() == 0)
            WindowActivated(std::exchange(fDeferredActivation, 0));
    }
}

void WindowServer::StartDrag(ServerWindow* source, const BMessage& message, BPoint offset,
                             BHandler* replyTo) {
    std::lock_guard guard(fLock);
    fRouter->StartDrag(source, message, offset, replyTo);
    fActivity++;
}

void WindowServer::GetPointer(BPoint* where, uint32* buttons) {
    std::lock_guard guard(fLock);
    if (where)
        *where = fRouter->Where();
    if (buttons)
        *buttons = fRouter->Buttons();
}
