// BWindow: its life, its place on the server and its view tree. Message
// routing and updates are in WindowDispatch.cpp.
#include "platform/interface/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Application.h"
#include "platform/interface/View.h"
#include "platform/interface/interface_private.h"
#include "platform/server/WindowServer.h"

namespace {

// The server keeps frames in 32-bit integers and adds sizes to corners: a
// coordinate or size stops this far out, where the sums still fit and a
// BRect's floats still hold every pixel exactly.
constexpr float kFarthest = float(1 << 22);

int32 server_coordinate(float value) {
    // std::clamp would pass a NaN through, since each comparison with it is false, and lround has
    // no defined result for it.
    if (std::isnan(value))
        return 0;
    return int32(std::lround(std::clamp(value, -kFarthest, kFarthest)));
}

// Used with feel_for by the constructor that takes a window_type; the other constructor is given
// look and feel directly. A type without a case gets no border.
window_look look_for(window_type type) {
    switch (type) {
    case B_TITLED_WINDOW:
        return B_TITLED_WINDOW_LOOK;
    case B_DOCUMENT_WINDOW:
        return B_DOCUMENT_WINDOW_LOOK;
    case B_MODAL_WINDOW:
        return B_MODAL_WINDOW_LOOK;
    case B_FLOATING_WINDOW:
        return B_FLOATING_WINDOW_LOOK;
    case B_BORDERED_WINDOW:
        return B_BORDERED_WINDOW_LOOK;
    default:
        return B_NO_BORDER_WINDOW_LOOK;
    }
}

window_feel feel_for(window_type type) {
    switch (type) {
    case B_MODAL_WINDOW:
        return B_MODAL_APP_WINDOW_FEEL;
    case B_FLOATING_WINDOW:
        return B_FLOATING_APP_WINDOW_FEEL;
    default:
        return B_NORMAL_WINDOW_FEEL;
    }
}

BRect to_rect(const clipping_rect& r) {
    return RectRegion::ToRect(r);
}

// What the server calls on an ordinary window.
class WindowLink final : public WindowClient {
public:
    explicit WindowLink(BWindow* window) : fWindow(window) {}
    BLooper* WindowLooper() override { return fWindow; }
    void DeliverDirect(direct_buffer_info*) override {} // never connected

private:
    // Not owned: Init makes the link for the window itself, and the link does not keep the window
    // alive.
    BWindow* const fWindow;
};

} // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
    : BLooper(title, B_DISPLAY_PRIORITY), fType(type), fLook(look_for(type)), fFeel(feel_for(type)),
      fFlags(flags) {
    Init(frame, title, fLook, fFeel, flags);
}

// fType keeps its default here, so Type() answers B_UNTYPED_WINDOW whatever look was asked for.
BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags, uint32)
    : BLooper(title, B_DISPLAY_PRIORITY), fLook(look), fFeel(feel), fFlags(flags) {
    Init(frame, title, look, feel, flags);
}

void BWindow::Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags) {
    fTitle = title ? title : "";
    fDirty = std::make_unique<RectRegion>();
    fServer = WindowServer::Get().AddWindow(this, std::make_unique<WindowLink>(this), frame, fTitle.c_str(),
                                            look, feel, flags);
    // The size is read back from the server, so the top view matches the frame the server holds.
    // Edges are inclusive: left 100 and right 739 are 640 pixels and give a view from 0 to 639.
    const clipping_rect f = WindowServer::Get().Frame(fServer.get());
    fTop = new BView(BRect(0, 0, float(f.right - f.left), float(f.bottom - f.top)), "_top_", B_FOLLOW_ALL,
                     B_WILL_DRAW);
    fTop->AttachTo(this);
}

BWindow::~BWindow() {
    // Does nothing if LoopEnded has already left the server; it matters for a window deleted
    // without its loop having run.
    LeaveServer();
    if (fTop) {
        // The children get their detach calls while the tree is still whole and attached; only
        // then is the top view detached and deleted.
        for (int32 i = 0; i < fTop->CountChildren(); i++)
            fTop->ChildAt(i)->CallDetached();
        fTop->DetachFrom(this);
        delete fTop;
        fTop = nullptr;
    }
}

// Reached from both LoopEnded and the destructor; the flag lets RemoveWindow run once. fServer
// itself is kept, so calls such as Frame() still have a record to pass.
void BWindow::LeaveServer() {
    if (fLeftServer)
        return;
    fLeftServer = true;
    fServer->server->RemoveWindow(fServer.get());
}

void BWindow::LoopStarted() {}

void BWindow::LoopEnded() {
    // Before the subclass is destroyed: hide, stop direct access, leave.
    LeaveServer();
}

void BWindow::Quit() {
    if (!IsLocked() && !Lock())
        return;
    // Posted before BLooper::Quit, which may delete this window and with it fFlags. The lock is
    // still held when BLooper::Quit is entered.
    if ((fFlags & B_QUIT_ON_WINDOW_CLOSE) && be_app)
        be_app->PostMessage(B_QUIT_REQUESTED);
    BLooper::Quit();
}

bool BWindow::QuitRequested() {
    return true;
}

thread_id BWindow::Run() {
    return BLooper::Run();
}

void BWindow::Show() {
    if (!Lock())
        return;
    // Only the step from 1 to 0 shows the window. A second Show takes the count to -1, and then
    // two Hides are needed before it reaches 1 and the window goes.
    if (--fHideCount == 0) {
        // A loop already started through Run() is left as it is.
        if (Thread() < 0)
            Run();
        fServer->server->ShowWindow(fServer.get());
        fTop->Invalidate();
    }
    Unlock();
}

void BWindow::Hide() {
    if (!Lock())
        return;
    if (++fHideCount == 1)
        fServer->server->HideWindow(fServer.get());
    Unlock();
}

bool BWindow::IsHidden() const {
    return fHideCount > 0;
}

void BWindow::Activate(bool active) {
    // Activate(false) does nothing, and neither does activating a hidden window.
    if (active && !IsHidden())
        fServer->server->ActivateWindow(fServer.get());
}

bool BWindow::IsActive() const {
    return fServer->server->IsActive(fServer.get());
}

bool BWindow::IsFront() const {
    return fServer->server->IsFront(fServer.get());
}

void BWindow::SetTitle(const char* title) {
    // Remembered so that Unlock only answers a lock taken here.
    const bool locked = Lock();
    fTitle = title ? title : "";
    SetName(fTitle.c_str());
    fServer->server->SetTitle(fServer.get(), fTitle.c_str());
    if (locked)
        Unlock();
}

const char* BWindow::Title() const {
    // The pointer is into fTitle, so it holds only until the next SetTitle or the end of the
    // window.
    return fTitle.c_str();
}

BRect BWindow::Frame() const {
    return to_rect(fServer->server->Frame(fServer.get()));
}

BRect BWindow::Bounds() const {
    BRect frame = Frame();
    return frame.OffsetToCopy(0, 0);
}

void BWindow::MoveTo(BPoint where) {
    fServer->server->MoveWindow(fServer.get(), server_coordinate(where.x), server_coordinate(where.y));
}

void BWindow::MoveBy(float dx, float dy) {
    BRect frame = Frame();
    // Starts from the server's whole-pixel frame, so small steps do not add up: from left 10, a dx
    // of 0.4 gives 10.4, which is sent as 10.
    MoveTo(BPoint(frame.left + dx, frame.top + dy));
}

void BWindow::ResizeTo(float width, float height) {
    // A negative size becomes 0, which is one pixel as BRect counts. std::max returns a NaN given
    // as its first argument, and server_coordinate then makes it 0.
    fServer->server->ResizeWindow(fServer.get(), server_coordinate(std::max(width, 0.0f)),
                                  server_coordinate(std::max(height, 0.0f)));
    // Keep the views in step at once when the caller holds the lock; the
    // server's B_WINDOW_RESIZED then finds nothing to do.
    if (IsLocked()) {
        // The size the server now holds, not the one asked for. Without the lock, the views wait
        // for DispatchMessage to handle B_WINDOW_RESIZED.
        BRect bounds = Bounds();
        fTop->ResizeTo(bounds.Width(), bounds.Height());
    }
}

void BWindow::ResizeBy(float dx, float dy) {
    BRect frame = Frame();
    ResizeTo(frame.Width() + dx, frame.Height() + dy);
}

window_type BWindow::Type() const {
    return fType;
}

status_t BWindow::SetLook(window_look look) {
    fLook = look;
    // The server takes look, feel and flags together, so each of the three setters sends the other
    // two again unchanged.
    fServer->server->SetLookFeelFlags(fServer.get(), fLook, fFeel, fFlags);
    return B_OK;
}

status_t BWindow::SetFeel(window_feel feel) {
    fFeel = feel;
    fServer->server->SetLookFeelFlags(fServer.get(), fLook, fFeel, fFlags);
    return B_OK;
}

status_t BWindow::SetFlags(uint32 flags) {
    fFlags = flags;
    fServer->server->SetLookFeelFlags(fServer.get(), fLook, fFeel, fFlags);
    return B_OK;
}

void BWindow::AddChild(BView* child, BView* before) {
    fTop->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child) {
    return fTop->RemoveChild(child);
}

int32 BWindow::CountChildren() const {
    return fTop->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const {
    return fTop->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const {
    if (!name)
        return nullptr;
    // Starts at the children, so the internal top view is never the one returned.
    for (int32 i = 0; i < fTop->CountChildren(); i++) {
        if (BView* found = fTop->ChildAt(i)->FindView(name))
            return found;
    }
    return nullptr;
}

BView* BWindow::FindView(BPoint point) const {
    BView* view = fTop;
    if (!view->Frame().Contains(point))
        return nullptr;
    // Kept in the coordinates of `view`, because a child's Frame() is in its parent's. For a child
    // whose origin lies at (30, 30), the point (50, 40) becomes (20, 10) on the way down.
    BPoint local = point;
    for (;;) {
        BView* hit = nullptr;
        // Later children lie on top of earlier ones.
        for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
            BView* child = view->ChildAt(i);
            // A hidden child is passed over with its whole subtree, and the point can fall to a
            // sibling below it.
            if (child->fHideCount <= 0 && child->Frame().Contains(local)) {
                hit = child;
                break;
            }
        }
        if (!hit)
            return view == fTop ? nullptr : view;
        local = hit->ConvertFromParent(local);
        view = hit;
    }
}

void BWindow::SetFocus(BView* view) {
    if (fFocus == view)
        return;
    BView* old = fFocus;
    // Stored before the old view is told, so its MakeFocus already finds CurrentFocus() changed. A
    // null `view` just clears the focus.
    fFocus = view;
    if (old)
        old->MakeFocus(false);
}

// These are bare pointers that the mouse and key routing calls through, so a view that leaves must
// be cleared from all three.
void BWindow::ViewDetaching(BView* view) {
    if (fFocus == view)
        fFocus = nullptr;
    if (fMouseView == view)
        fMouseView = nullptr;
    if (fPointerGrab == view)
        fPointerGrab = nullptr;
}

void BWindow::InvalidateWindowRect(BRect windowRect) {
    clipping_rect pixels = RectRegion::ToPixels(windowRect);
    // A rectangle wholly outside the content area adds nothing and posts no message.
    if (!RectRegion::Intersect(pixels, RectRegion::ToPixels(fTop->Frame()), &pixels))
        return;
    fDirty->Include(pixels);
    // Past 32 rectangles the region collapses to its bounding box: more may be redrawn, but the
    // work on the region stays small.
    if (fDirty->Rects().size() > 32)
        *fDirty = RectRegion(fDirty->Bounds());
    // One message serves all areas added until RunUpdate clears the flag; later calls only grow
    // fDirty.
    if (!fUpdatePending) {
        fUpdatePending = true;
        PostMessage(kUpdateMessage);
    }
}

void BWindow::UpdateIfNeeded() {
    // The message already posted stays in the queue; when it arrives, RunUpdate finds no dirty
    // area and returns, unless more was invalidated since.
    if (fUpdatePending)
        RunUpdate();
}

void BWindow::Flush() const {
    fServer->server->Flush();
}

void BWindow::Sync() const {
    fServer->server->Sync(fServer.get());
}

BPoint BWindow::ConvertToScreen(BPoint point) const {
    const BRect frame = Frame();
    return BPoint(point.x + frame.left, point.y + frame.top);
}

void BWindow::ConvertToScreen(BPoint* point) const {
    *point = ConvertToScreen(*point);
}

BRect BWindow::ConvertToScreen(BRect rect) const {
    const BRect frame = Frame();
    return rect.OffsetByCopy(frame.left, frame.top);
}

void BWindow::ConvertToScreen(BRect* rect) const {
    *rect = ConvertToScreen(*rect);
}

BPoint BWindow::ConvertFromScreen(BPoint point) const {
    const BRect frame = Frame();
    // The inverse of ConvertToScreen: with the content area at (100, 50), the screen point (105,
    // 55) gives (5, 5).
    return BPoint(point.x - frame.left, point.y - frame.top);
}

void BWindow::ConvertFromScreen(BPoint* point) const {
    *point = ConvertFromScreen(*point);
}

BRect BWindow::ConvertFromScreen(BRect rect) const {
    const BRect frame = Frame();
    return rect.OffsetByCopy(-frame.left, -frame.top);
}

void BWindow::ConvertFromScreen(BRect* rect) const {
    *rect = ConvertFromScreen(*rect);
}

// DispatchMessage calls these four hooks. They are empty, so an override need not call them.
void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}
void BWindow::ScreenChanged(BRect, color_space) {}
