#include "platform/server/InputRouter.h"

#include <cmath>

#include "platform/app/Looper.h"
#include "platform/server/WindowDefs.h"
#include "platform/server/WindowServer.h"

namespace {

constexpr bigtime_t kDoubleClickTime = 500000;
constexpr float kDoubleClickDistance = 4;

bool inside(const clipping_rect& r, BPoint p) {
    return !RectRegion::IsEmpty(r) && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

} // namespace

void InputRouter::Pointer(BPoint where, uint32 buttons, ServerWindow* native) {
    fNative = native;
    PointerAt(where, buttons);
    fNative = nullptr;
}

void InputRouter::PointerAt(BPoint where, uint32 buttons) {
    const BPoint previous = fWhere;
    const uint32 held = fButtons;
    fWhere = where;
    if (where != previous)
        Move(where);
    if ((buttons & ~held) != 0 && held == 0) {
        fButtons = buttons;
        Down(where, buttons);
    } else if (buttons == 0 && held != 0) {
        fButtons = 0;
        Up(where);
    } else {
        fButtons = buttons;
    }
}

ServerWindow* InputRouter::WindowAt(BPoint where) const {
    const int32 x = int32(std::floor(where.x)), y = int32(std::floor(where.y));
    if (fNative && fNative->shown && fServer.GeometryLocked(fNative).Outer().Contains(x, y))
        return fNative;
    for (const auto& window : fServer.fStack) {
        if (window->shown && fServer.GeometryLocked(window.get())
                                 .Outer()
                                 .Contains(int32(std::floor(where.x)), int32(std::floor(where.y))))
            return window.get();
    }
    return nullptr;
}

bool InputRouter::OverContent(ServerWindow* window, BPoint where) const {
    return window && WindowAt(where) == window && inside(window->frame, where);
}

BMessage InputRouter::PointerMessage(uint32 what, BPoint where) const {
    BMessage message(what);
    message.AddInt64("when", system_time());
    message.AddPoint("where", where);
    message.AddInt32("buttons", int32(fButtons));
    message.AddInt32("modifiers", int32(fModifiers));
    return message;
}

void InputRouter::Down(BPoint where, uint32 buttons) {
    ServerWindow* window = WindowAt(where);
    if (!window)
        return;
    // A shown modal window takes every click.
    for (const auto& other : fServer.fStack) {
        if (other->shown && fServer.TierOf(other.get()) == 2 && fServer.TierOf(window) < 2) {
            fServer.RaiseLocked(other.get());
            fServer.UpdateActiveLocked();
            return;
        }
    }
    if (!(window->flags & B_AVOID_FRONT))
        fServer.RaiseLocked(window);
    if (!(window->flags & B_AVOID_FOCUS) && fServer.fActive != window) {
        fServer.fActive = window;
        fServer.UpdateActiveLocked();
    }
    const DecoratorGeometry geometry = fServer.GeometryLocked(window);
    if (inside(geometry.closeBox, where)) {
        fClosePress = window;
        fServer.DamageLocked(RectRegion(geometry.tab));
        return;
    }
    if (inside(window->frame, where)) {
        const bool again = window == fLastClickWindow && system_time() - fLastClickTime < kDoubleClickTime &&
                           std::fabs(where.x - fLastClickWhere.x) <= kDoubleClickDistance &&
                           std::fabs(where.y - fLastClickWhere.y) <= kDoubleClickDistance;
        fClicks = again ? fClicks + 1 : 1;
        fLastClickTime = system_time();
        fLastClickWhere = where;
        fLastClickWindow = window;
        fGrab = window;
        fUnder = window;
        BMessage message = PointerMessage(B_MOUSE_DOWN, where);
        message.ReplaceInt32("buttons", int32(buttons));
        message.AddInt32("clicks", fClicks);
        fServer.Post(window, &message);
        return;
    }
    if (!(window->flags & B_NOT_MOVABLE) && !window->fullScreen) {
        fTabDrag = window;
        fTabOffset = BPoint(where.x - window->frame.left, where.y - window->frame.top);
    }
}

void InputRouter::PostMoved(ServerWindow* window, BPoint where, bool exited) {
    BMessage message = PointerMessage(B_MOUSE_MOVED, where);
    if (exited)
        message.AddBool("_exited", true);
    else if (!OverContent(window, where))
        message.AddBool("_outside", true);
    if (fDrag)
        message.AddMessage("_drag", fDrag.get());
    fServer.Post(window, &message);
}

void InputRouter::Move(BPoint where) {
    if (fTabDrag) {
        fServer.MoveLocked(fTabDrag, int32(std::lround(where.x - fTabOffset.x)),
                           int32(std::lround(where.y - fTabOffset.y)));
        return;
    }
    if (fClosePress)
        return;
    ServerWindow* under = WindowAt(where);
    if (under && !inside(under->frame, where))
        under = nullptr; // over a decoration: no view is under the pointer
    if (fGrab)
        PostMoved(fGrab, where, false);
    if (under && under != fGrab && (!fGrab || fDrag))
        PostMoved(under, where, false);
    if (fUnder && fUnder != under && fUnder != fGrab)
        PostMoved(fUnder, where, true);
    fUnder = under;
}

void InputRouter::Up(BPoint where) {
    if (fClosePress) {
        ServerWindow* window = fClosePress;
        fClosePress = nullptr;
        const DecoratorGeometry geometry = fServer.GeometryLocked(window);
        fServer.DamageLocked(RectRegion(geometry.tab));
        if (inside(geometry.closeBox, where)) {
            BMessage quit(B_QUIT_REQUESTED);
            fServer.Post(window, &quit);
        }
        return;
    }
    if (fTabDrag) {
        fTabDrag = nullptr;
        return;
    }
    if (fDrag) {
        ServerWindow* target = WindowAt(where);
        if (target && inside(target->frame, where)) {
            BMessage drop(*fDrag);
            drop.SetDropInfo(where, fDragOffset);
            BHandler* reply = BHandler::IsAlive(fDragReply) ? fDragReply : nullptr;
            drop.SetReturnAddress(fDragSource ? fDragSource->link->WindowLooper() : nullptr, reply);
            fServer.Post(target, &drop);
        }
        fDrag.reset();
        fDragSource = nullptr;
        fDragReply = nullptr;
    }
    if (fGrab) {
        BMessage message = PointerMessage(B_MOUSE_UP, where);
        if (!OverContent(fGrab, where))
            message.AddBool("_outside", true);
        fServer.Post(fGrab, &message);
        fGrab = nullptr;
    }
}

void InputRouter::Key(bool down, const std::string& bytes, int32 code, uint32 modifiers) {
    fModifiers = modifiers;
    ServerWindow* window = fServer.fActive;
    if (!window || !window->shown || bytes.empty())
        return;
    BMessage message(down ? B_KEY_DOWN : B_KEY_UP);
    message.AddInt64("when", system_time());
    message.AddString("bytes", bytes);
    message.AddInt32("key", code);
    message.AddInt32("modifiers", int32(modifiers));
    message.AddInt32("raw_char", int32(uint8(bytes[0])));
    fServer.Post(window, &message);
}

void InputRouter::StartDrag(ServerWindow* source, const BMessage& message, BPoint offset, BHandler* replyTo) {
    if (fButtons == 0 || fGrab != source)
        return;
    fDrag = std::make_unique<BMessage>(message);
    fDragSource = source;
    fDragReply = replyTo;
    fDragOffset = offset;
}

void InputRouter::WindowHidden(ServerWindow* window) {
    if (fTabDrag == window)
        fTabDrag = nullptr;
    if (fClosePress == window)
        fClosePress = nullptr;
    if (fUnder == window)
        fUnder = nullptr;
}

void InputRouter::WindowGone(ServerWindow* window) {
    WindowHidden(window);
    if (fGrab == window)
        fGrab = nullptr;
    if (fDragSource == window) {
        fDragSource = nullptr;
        fDragReply = nullptr;
    }
    if (fLastClickWindow == window)
        fLastClickWindow = nullptr;
}
