// Where the server's input goes: the pointer to the window under it (or the
// one that got the press), the tab and close box to the server itself, keys to
// the active window, a dragged message to the view it is dropped on.
//
// Every call is made with the server lock held, on whatever thread feeds the
// input (the server thread).
#pragma once

#include <memory>
#include <string>

#include "platform/app/Message.h"
#include "platform/support/Point.h"

class ServerWindow;
class WindowServer;

class InputRouter {
public:
    explicit InputRouter(WindowServer& server) : fServer(server) {}

    // `native`: the native window the event came to, which is then taken as
    // the window under the pointer wherever it covers `where` (the desktop
    // knows what is in front, the server's order may differ).
    void Pointer(BPoint where, uint32 buttons, ServerWindow* native = nullptr);
    void Key(bool down, const std::string& bytes, int32 code, uint32 modifiers);
    // A view of `source` started dragging; valid only while a button is held.
    void StartDrag(ServerWindow* source, const BMessage& message, BPoint offset, BHandler* replyTo);
    void WindowHidden(ServerWindow* window);
    void WindowGone(ServerWindow* window);

    BPoint Where() const { return fWhere; }
    uint32 Buttons() const { return fButtons; }
    ServerWindow* ClosePressed() const { return fClosePress; }

private:
    void PointerAt(BPoint where, uint32 buttons);
    void Down(BPoint where, uint32 buttons);
    void Move(BPoint where);
    void Up(BPoint where);
    // The frontmost shown window whose decoration or content holds `where`.
    ServerWindow* WindowAt(BPoint where) const;
    bool OverContent(ServerWindow* window, BPoint where) const;
    BMessage PointerMessage(uint32 what, BPoint where) const;
    void PostMoved(ServerWindow* window, BPoint where, bool exited);

    WindowServer& fServer;
    BPoint fWhere;
    uint32 fButtons = 0;
    uint32 fModifiers = 0;
    ServerWindow* fGrab = nullptr;       // got the press in its content
    ServerWindow* fTabDrag = nullptr;    // being moved by its tab
    BPoint fTabOffset;                   // pointer minus content left-top
    ServerWindow* fClosePress = nullptr; // its close box is held down
    ServerWindow* fUnder = nullptr;      // the window last under the pointer
    ServerWindow* fNative = nullptr;     // during Pointer: the native window it came to
    std::unique_ptr<BMessage> fDrag;
    ServerWindow* fDragSource = nullptr;
    BHandler* fDragReply = nullptr;
    BPoint fDragOffset;
    bigtime_t fLastClickTime = 0;
    BPoint fLastClickWhere;
    ServerWindow* fLastClickWindow = nullptr;
    int32 fClicks = 0;
};
