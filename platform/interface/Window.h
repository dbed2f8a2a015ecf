// A window: a looper with a tree of views, a content area on the virtual screen
// and a buffer of its own that its views draw into. The window server puts the
// visible parts of that buffer on the screen and draws the decoration (a tab with
// the title and a close box, a thin border) around it.
//
// Locking: as for every looper, the window's own thread holds the lock while it
// handles a message (and so while hooks and Draw run). Any other thread that
// touches the window or its views locks it first. Calls marked [any thread] lock
// the window themselves when needed. Nothing here waits for a direct window's
// DirectConnected except where BDirectWindow says so.
#pragma once

#include <memory>
#include <string>

#include "platform/app/Looper.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/support/Rect.h"

class BView;
class RectRegion;
class ServerWindow; // the server's record of a window; platform-internal

// Keys no window took, for an application's own keys in every window (a
// player's space, q ...). A key press goes on to the application's key target
// when its window has no focus view, or when the focus view's KeyDown leaves
// it to BView's (which takes Tab alone). An editable text view keeps every
// key, and a window that wants a key first looks at it in DispatchMessage.
// The target receives a copy of the B_KEY_DOWN message (its "bytes",
// "modifiers", "key" ...) with `what` B_UNHANDLED_KEY and "be:window" the
// title of the window it was pressed in.
enum : uint32 { B_UNHANDLED_KEY = make_type_code('_', 'U', 'K', 'Y') };
// [any thread] Sets that target; null (the default) sends such keys nowhere.
// The looper must stay alive until the target is replaced: this returns once
// no window posts to the previous one.
void set_unhandled_key_target(BLooper* target);

class BWindow : public BLooper {
public:
    // `frame` is the content area in screen coordinates (the decoration lies
    // outside it). The window starts hidden (hide count 1) and its loop starts
    // with the first Show() (or Run()). The window server is started on first use.
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    // Deletes the views. Only Quit() deletes a window whose loop runs.
    ~BWindow() override;

    // [any thread] Hides the window, ends its loop, detaches the views and
    // deletes the window (see BLooper::Quit for which thread waits). Windows
    // flagged B_QUIT_ON_WINDOW_CLOSE then ask the application to quit.
    void Quit() override;
    // [window thread] Asked when the close box is clicked (and by
    // BLooper's B_QUIT_REQUESTED); true lets the window quit. Default: true.
    bool QuitRequested() override;
    thread_id Run() override;

    // [any thread, locks the window] Show decrements the hide count, Hide
    // increments it; the window is on screen while the count is <= 0. The first
    // Show runs the loop. Showing brings the window to the front and makes it
    // the active window (unless B_AVOID_FRONT / B_AVOID_FOCUS).
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const; // the hide count is > 0

    // [any thread] Brings the window to the front (and makes it active).
    void Activate(bool active = true);
    bool IsActive() const; // the window keys go to
    bool IsFront() const;  // the frontmost shown window

    // [any thread] The title shown in the tab; a null title is "".
    void SetTitle(const char* title);
    const char* Title() const;

    // The content area in screen coordinates, and the same at (0, 0).
    BRect Frame() const;
    BRect Bounds() const;
    // [any thread] The content area's left-top moves to `where` (screen).
    void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void MoveBy(float dx, float dy);
    // [any thread] Width and height as BRect counts them (a 640 x 480 area is
    // 639 x 479). Views resize as their resizing modes say; FrameResized follows.
    void ResizeTo(float width, float height);
    void ResizeBy(float dx, float dy);

    window_type Type() const;
    window_look Look() const { return fLook; }
    window_feel Feel() const { return fFeel; }
    status_t SetLook(window_look look);
    status_t SetFeel(window_feel feel);
    uint32 Flags() const { return fFlags; }
    status_t SetFlags(uint32 flags);
    uint32 Workspaces() const { return B_CURRENT_WORKSPACE; }

    // [locked] The view tree. The window owns added views until they are removed.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    // [locked] The first view of the whole window with that name (depth first,
    // in child order), or null.
    BView* FindView(const char* name) const;
    // [locked] The deepest shown view under `point` (window coordinates).
    BView* FindView(BPoint point) const;
    // [locked] The view keys go to, or null.
    BView* CurrentFocus() const { return fFocus; }
    // [locked] Moves the focus to the next (or previous) shown B_NAVIGABLE
    // view in tree order, wrapping around. Tab and Shift+Tab do this.
    void NavigateFocus(bool forward = true);

    // [locked] Runs the pending update (Draw of invalidated views) now.
    void UpdateIfNeeded();
    // [any thread] Flush hands what was drawn to the server without waiting;
    // Sync waits until the server has put it on the screen. The server never
    // lets this wait behind a direct window's DirectConnected.
    void Flush() const;
    void Sync() const;

    // Window and screen coordinates.
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertToScreen(BPoint* point) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertToScreen(BRect* rect) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertFromScreen(BPoint* point) const;
    BRect ConvertFromScreen(BRect rect) const;
    void ConvertFromScreen(BRect* rect) const;

    // [window thread] Routes server messages: mouse messages to the view under
    // the pointer (or the view that set a pointer event mask), keys to the focus
    // view, dropped messages to the MessageReceived of the view under the drop
    // point, updates to Draw; everything else as BLooper does.
    // Mouse messages carry "when" (int64), "where" (screen coordinates),
    // "buttons", "modifiers", B_MOUSE_DOWN also "clicks" (2 for a double
    // click); before a view's hook runs, "be:view_where" holds the point in
    // that view's coordinates. Key messages carry "bytes" (string), "key",
    // "modifiers" and "raw_char".
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;

    // Hooks, [window thread].
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void WindowActivated(bool active);
    virtual void ScreenChanged(BRect screenFrame, color_space space);

protected:
    void LoopStarted() override;
    void LoopEnded() override;

private:
    friend class BView;
    friend class BDirectWindow;
    friend class ViewDrawing;

    void Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags);
    void SetFocus(BView* view);      // [locked] the old focus is told it lost it
    void ViewDetaching(BView* view); // [locked] a view leaves: forget it as a target
    void LeaveServer();              // hides (B_DIRECT_STOP first) and leaves the stack
    void InvalidateWindowRect(BRect windowRect);
    void RunUpdate();
    void DrawTree(BView* view, const RectRegion& dirty);
    void MouseMessage(BMessage* message);
    void KeyMessage(BMessage* message);
    void DeliverDrop(BMessage* message);

    std::shared_ptr<ServerWindow> fServer;
    BView* fTop = nullptr;         // covers the content area; parent of the window's views
    BView* fFocus = nullptr;       // keys go here
    BView* fMouseView = nullptr;   // the view the pointer was last over
    BView* fPointerGrab = nullptr; // set by SetMouseEventMask(B_POINTER_EVENTS)
    std::string fTitle;
    window_type fType = B_UNTYPED_WINDOW;
    window_look fLook;
    window_feel fFeel;
    uint32 fFlags;
    int32 fHideCount = 1;
    std::unique_ptr<RectRegion> fDirty;      // window coordinates, to be drawn
    const RectRegion* fUpdateClip = nullptr; // the area of the update being drawn
    bool fUpdatePending = false;
    bool fLeftServer = false;
};
