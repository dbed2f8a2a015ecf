// Windows of the desktop: with a backend that shows each window on its own,
// the server tells it what each window is and shows, and takes the desktop's
// moves, focus and closing as its own. The server's model (frames, order,
// focus, the screen it composites for screenshots) stays as without one.
#include <algorithm>

#include "platform/app/Looper.h"
#include "platform/graphics/Painter.h"
#include "platform/kernel/OS.h"
#include "platform/server/DirectConnection.h"
#include "platform/server/InputRouter.h"
#include "platform/server/WindowServer.h"

namespace {

// How long after the server itself changed the focus a desktop's focus
// change is taken for an echo of an older one.
constexpr bigtime_t kDesktopFocusLag = 500000;

NativeWindowState native_state_of(const ServerWindow& window, bool active) {
    NativeWindowState state;
    state.id = window.nativeId;
    state.title = window.title;
    state.frame = window.frame;
    state.look = window.look;
    state.feel = window.feel;
    state.flags = window.flags;
    state.shown = window.shown;
    state.fullScreen = window.fullScreen;
    state.active = active;
    return state;
}

clipping_rect content_rect(const Surface& surface) {
    return {0, 0, surface.width - 1, surface.height - 1};
}

} // namespace

bool WindowServer::NativeWindows() {
    std::lock_guard guard(fLock);
    return fNative;
}

ServerWindow* WindowServer::FindNative(uint64 id) const {
    for (const auto& window : fStack) {
        if (window->nativeId == id)
            return window.get();
    }
    return nullptr;
}

void WindowServer::SyncNativeLocked() {
    if (!fNative)
        return;
    for (uint64 id : fNativeGone)
        fBackend->WindowGone(id);
    fNativeGone.clear();
    for (const auto& window : fStack) {
        if (!window->registered)
            continue;
        const NativeWindowState state = native_state_of(*window, fNotifiedActive == window.get());
        if (state == window->nativeSent)
            continue;
        const NativeWindowState before = window->nativeSent;
        window->nativeSent = state;
        fBackend->WindowChanged(state);
        const bool resized = before.frame.right - before.frame.left != state.frame.right - state.frame.left ||
                             before.frame.bottom - before.frame.top != state.frame.bottom - state.frame.top;
        if (state.shown && (!before.shown || resized))
            WindowExposed(window->nativeId);
    }
}

bool WindowServer::NativeChangedLocked() const {
    if (!fNative)
        return false;
    if (!fNativeGone.empty())
        return true;
    for (const auto& window : fStack) {
        if (window->registered &&
            !(native_state_of(*window, fNotifiedActive == window.get()) == window->nativeSent))
            return true;
    }
    return false;
}

std::shared_ptr<FrameBuffer> WindowServer::OwnDirectBufferLocked(ServerWindow* window) {
    const int32 width = std::max(window->frame.right - window->frame.left + 1, 1);
    const int32 height = std::max(window->frame.bottom - window->frame.top + 1, 1);
    const std::shared_ptr<FrameBuffer>& own = window->ownDirect;
    if (!own || own->surface.width != width || own->surface.height != height ||
        own->surface.space != fSpace.load())
        window->ownDirect = std::make_shared<FrameBuffer>(width, height, fSpace.load());
    return window->ownDirect;
}

void WindowServer::AddOwnDirectLocked(const Surface& copy, const ServerWindow* only, int32 dx, int32 dy) {
    Painter painter(copy);
    painter.SetOrigin(dx, dy);
    for (const auto& window : fStack) {
        if ((only && window.get() != only) || !window->shown || !window->ownDirect || !window->connection ||
            !window->connection->Wanted().connected)
            continue;
        RectRegion visible = only ? RectRegion(window->frame) : VisibleLocked(window.get());
        visible.OffsetBy(dx, dy);
        painter.SetClip(visible.Rects());
        const Surface& own = window->ownDirect->surface;
        painter.Blit(own, 0, 0, window->frame.left, window->frame.top, own.width, own.height);
    }
}

void WindowServer::WindowPointerEvent(uint64 id, BPoint local, uint32 buttons) {
    ServerWindow* window = FindNative(id);
    // As PointerEvent: never into automation's click or drag.
    if (!window || fInjectedButtons != 0)
        return;
    InputEvent event;
    event.window = id;
    event.where = BPoint(float(window->frame.left) + local.x, float(window->frame.top) + local.y);
    event.buttons = buttons;
    fInput.push_back(event);
    fActivity++;
    Wake();
}

void WindowServer::WindowActivated(uint64 id) {
    // Not in the middle of a click or a drag (a script's, say, as a window it
    // opened is focused by the desktop a moment later): the press and its
    // release go to the same stack, and the desktop's choice comes after.
    if (fRouter->Buttons() != 0) {
        fDeferredActivation = id;
        return;
    }
    ServerWindow* window = FindNative(id);
    if (!window || !window->shown || (window->flags & B_AVOID_FOCUS))
        return;
    // The desktop's word lags behind the server's own choices: a window
    // the server just put in front of this one (a script's "front", a window
    // shown) stays there, rather than the echo of an older focus.
    if (window != fActive && system_time() - fOwnFocusChange < kDesktopFocusLag)
        return;
    RaiseLocked(window);
    fActive = window;
    fTakingDesktopFocus = true;
    UpdateActiveLocked();
    fTakingDesktopFocus = false;
    // The desktop already shows it in front and focused.
    window->nativeSent.active = fNotifiedActive == window;
}

void WindowServer::WindowMoved(uint64 id, int32 left, int32 top) {
    ServerWindow* window = FindNative(id);
    if (!window || window->fullScreen || (window->frame.left == left && window->frame.top == top))
        return;
    MoveLocked(window, left, top);
    window->nativeSent.frame = window->frame;
}

void WindowServer::WindowCloseRequested(uint64 id) {
    if (ServerWindow* window = FindNative(id)) {
        BMessage quit(B_QUIT_REQUESTED);
        Post(window, &quit);
    }
}

void WindowServer::WindowExposed(uint64 id) {
    ServerWindow* window = FindNative(id);
    if (!window)
        return;
    if (window->connection && window->ownDirect) {
        window->directFrame = true;
    } else {
        std::lock_guard bufferGuard(window->buffer.mutex);
        window->drawnDamage = RectRegion(content_rect(window->buffer.surface));
        window->drawnSerial++;
    }
    fActivity++;
    Wake();
}

void WindowServer::WindowViewable(uint64 id, bool viewable) {
    ServerWindow* window = FindNative(id);
    if (!window || window->nativeViewable == viewable)
        return;
    window->nativeViewable = viewable;
    UpdateDirectLocked();
    if (viewable)
        WindowExposed(id);
}
