// BView: the tree, geometry, hooks, focus and input helpers. Drawing is in
// ViewDrawing.cpp.
#include "platform/interface/View.h"

#include <algorithm>
#include <cstring>

#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Window.h"
#include "platform/interface/interface_private.h"
#include "platform/server/WindowServer.h"

// Keeps a tree of views, each knowing its parent, its children and the window it is attached to.
// AttachTo and DetachFrom set and clear fWindow over a whole subtree, and the attach and detach
// hooks run while it is set; other code tests it to learn whether there is a window to repaint or
// ask. Changes of place, size or visibility go through InvalidateFrame, which marks the area in
// the window. Coordinate conversions climb or descend the parent chain, applying fFrame and
// fOrigin at each view, while focus and pointer calls are handed to the window and its server.
BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags) {}

BView::~BView() {
    // Leaving the tree here runs the detach hooks. For this view they reach BView's own versions,
    // since the derived part is already destroyed; the children's overrides still run.
    if (fParent)
        RemoveSelf();
    for (BView* child : fChildren) {
        // Cleared first, or the child's destructor would call RemoveSelf and erase from fChildren
        // while this loop walks it.
        child->fParent = nullptr;
        delete child;
    }
    fChildren.clear();
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
// Tab and Shift+Tab move the focus on; other keys go to the application's
// key target.
void BView::KeyDown(const char* bytes, int32 count) {
    if (!fWindow)
        return;
    // Only a lone Tab byte is navigation; anything else is posted as unhandled, together with the
    // message being processed.
    if (count != 1 || bytes[0] != B_TAB) {
        post_unhandled_key(fWindow, fWindow->CurrentMessage());
        return;
    }
    const BMessage* message = fWindow->CurrentMessage();
    // Without a current message, Shift cannot be known and the focus moves forward.
    const bool back = message && (message->GetInt32("modifiers", 0) & B_SHIFT_KEY);
    fWindow->NavigateFocus(!back);
}
void BView::KeyUp(const char*, int32) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::WindowActivated(bool) {}

void BView::MessageReceived(BMessage* message) {
    BHandler::MessageReceived(message);
}

const char* BView::Label() const {
    return nullptr;
}

void BView::GetPreferredSize(float* width, float* height) {
    if (width)
        *width = fFrame.Width();
    if (height)
        *height = fFrame.Height();
}

void BView::ResizeToPreferred() {
    // Starts from the current size, so an override that leaves one value unset keeps that
    // dimension.
    float width = fFrame.Width();
    float height = fFrame.Height();
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

// Focus is given up only by the view that holds it, so MakeFocus(false) on another view cannot
// take it from its holder. Asking again for focus already held does nothing.
void BView::MakeFocus(bool focus) {
    if (!fWindow)
        return;
    if (focus) {
        if (fWindow->fFocus != this)
            fWindow->SetFocus(this);
    } else if (fWindow->fFocus == this) {
        fWindow->SetFocus(nullptr);
    }
}

bool BView::IsFocus() const {
    return fWindow && fWindow->fFocus == this;
}

// The tree.

void BView::AddChild(BView* child, BView* before) {
    // A view that already has a parent or a window is refused, not moved; it has to be removed
    // first.
    if (!child || child == this || child->fParent || child->fWindow)
        return;
    // If `before` is null or not a child, find returns the end and the child is appended.
    auto place = std::find(fChildren.begin(), fChildren.end(), before);
    fChildren.insert(place, child);
    child->fParent = this;
    if (fWindow) {
        // The whole subtree gets its window before the first hook runs, so a hook can rely on
        // Window() in its descendants too. The repaint comes last and so uses the frame the hooks
        // left.
        child->AttachTo(fWindow);
        child->CallAttached();
        child->InvalidateFrame();
    }
}

// Undoes AddChild without deleting: the caller owns the child afterwards.
bool BView::RemoveChild(BView* child) {
    if (!child || child->fParent != this)
        return false;
    // Has to come while the parent and window links stand, because the visible area is worked out
    // through both.
    child->InvalidateFrame();
    if (fWindow) {
        // The hooks run before DetachFrom clears fWindow, so they can still reach the window.
        child->CallDetached();
        child->DetachFrom(fWindow);
    }
    fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
    child->fParent = nullptr;
    return true;
}

bool BView::RemoveSelf() {
    return fParent && fParent->RemoveChild(this);
}

BView* BView::ChildAt(int32 index) const {
    return index >= 0 && index < CountChildren() ? fChildren[size_t(index)] : nullptr;
}

BView* BView::TopView() const {
    return fWindow ? fWindow->fTop : nullptr;
}

BView* BView::Parent() const {
    // The window's own top view is not shown to programs.
    return fParent && fParent != TopView() ? fParent : nullptr;
}

BView* BView::NextSibling() const {
    if (!fParent)
        return nullptr;
    auto it = std::find(fParent->fChildren.begin(), fParent->fChildren.end(), this);
    // The view is always in its parent's list, so stepping once is valid; on the last child it
    // lands on the end and gives null.
    return ++it == fParent->fChildren.end() ? nullptr : *it;
}

BView* BView::PreviousSibling() const {
    if (!fParent)
        return nullptr;
    auto it = std::find(fParent->fChildren.begin(), fParent->fChildren.end(), this);
    return it == fParent->fChildren.begin() ? nullptr : *(it - 1);
}

// Searches depth first and tests itself before its children. With duplicate names a parent wins
// over its child, and an earlier child's whole subtree is searched before the next sibling.
BView* BView::FindView(const char* name) const {
    if (!name)
        return nullptr;
    if (std::strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : fChildren) {
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

void BView::AttachTo(BWindow* window) {
    fWindow = window;
    window->AddHandler(this);
    for (BView* child : fChildren)
        child->AttachTo(window);
}

// Goes children first, the reverse of AttachTo. The window is told about each view while fWindow
// still points to it, and the link is cleared last.
void BView::DetachFrom(BWindow* window) {
    for (BView* child : fChildren)
        child->DetachFrom(window);
    window->ViewDetaching(this);
    window->RemoveHandler(this);
    fWindow = nullptr;
}

// Two separate passes: for A with children B and C, AttachedToWindow runs in the order A, B, C,
// then AllAttached in the order B, C, A.
void BView::CallAttached() {
    struct Down {
        static void Attached(BView* view) {
            view->AttachedToWindow();
            // Walks by index and reads the size again each time, because a hook can add children
            // and an iterator would not survive the vector growing.
            for (size_t i = 0; i < view->fChildren.size(); i++)
                Attached(view->fChildren[i]);
        }
    };
    Down::Attached(this);
    // AllAttached once the whole subtree is attached, deepest first.
    struct Walk {
        static void All(BView* view) {
            for (size_t i = 0; i < view->fChildren.size(); i++)
                All(view->fChildren[i]);
            view->AllAttached();
        }
    };
    Walk::All(this);
}

// Follows the same order as CallAttached, parents first and then deepest first. RemoveChild calls
// it before DetachFrom.
void BView::CallDetached() {
    struct Walk {
        static void Detached(BView* view) {
            view->DetachedFromWindow();
            for (size_t i = 0; i < view->fChildren.size(); i++)
                Detached(view->fChildren[i]);
        }
        static void All(BView* view) {
            for (size_t i = 0; i < view->fChildren.size(); i++)
                All(view->fChildren[i]);
            view->AllDetached();
        }
    };
    Walk::Detached(this);
    Walk::All(this);
}

// Geometry.

BRect BView::Bounds() const {
    // A frame from 10 to 109 scrolled to 20 has bounds from 20 to 119: the size comes from the
    // frame, the start from fOrigin.
    return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(), fOrigin.y + fFrame.Height());
}

void BView::MoveTo(BPoint where) {
    if (where == fFrame.LeftTop())
        return;
    // Marks the area being left, and after the change the area being entered; either alone would
    // leave stale pixels. Children keep their frames, which are relative to this view.
    InvalidateFrame();
    fFrame.OffsetTo(where);
    InvalidateFrame();
    if (fFlags & B_FRAME_EVENTS)
        FrameMoved(where);
}

void BView::MoveBy(float dx, float dy) {
    MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}

void BView::ResizeTo(float width, float height) {
    // Clamped before the difference is taken, so children are told the real change: asking for -5
    // on a width of 100 gives a dx of -100.
    width = std::max(width, 0.0f);
    height = std::max(height, 0.0f);
    const float dx = width - fFrame.Width();
    const float dy = height - fFrame.Height();
    if (dx == 0 && dy == 0)
        return;
    InvalidateFrame();
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    // Children are laid out after the frame has its new size and before FrameResized, so the hook
    // sees the finished layout.
    for (BView* child : fChildren)
        child->ParentResized(dx, dy);
    InvalidateFrame();
    if (fFlags & B_FRAME_EVENTS)
        FrameResized(width, height);
}

void BView::ResizeBy(float dx, float dy) {
    ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

// Each edge follows the parent's left/top (stays), right/bottom (moves by the
// whole change) or centre (half of it), as the resizing mode's nibbles say.
void BView::ParentResized(float dx, float dy) {
    auto follow = [](uint32 rule, float delta, uint32 far) {
        if (rule == far)
            return delta;
        if (rule == _VIEW_CENTER_)
            return delta / 2;
        return 0.0f;
    };
    // Four bits per edge, from the top: left, top, right, bottom. When the parent grows by 20, a
    // view whose left edge stays and whose right edge follows gets 20 wider; with both following
    // right it moves by 20; with both centred it moves by 10 and keeps its width.
    const uint32 mode = fResizingMode;
    BRect next = fFrame;
    next.left += follow((mode >> 12) & 0xf, dx, _VIEW_RIGHT_);
    next.top += follow((mode >> 8) & 0xf, dy, _VIEW_BOTTOM_);
    next.right += follow((mode >> 4) & 0xf, dx, _VIEW_RIGHT_);
    next.bottom += follow(mode & 0xf, dy, _VIEW_BOTTOM_);
    // Going through MoveTo and ResizeTo brings the repaints and frame hooks, and ResizeTo carries
    // the change on to this view's own children. `next` is complete by now, so MoveTo changing
    // fFrame does no harm.
    if (next.LeftTop() != fFrame.LeftTop())
        MoveTo(next.LeftTop());
    ResizeTo(next.Width(), next.Height());
}

void BView::ScrollTo(BPoint where) {
    if (where == fOrigin)
        return;
    // No child's frame changes: conversions subtract fOrigin, which shifts children and drawing
    // alike.
    fOrigin = where;
    InvalidateFrame();
}

void BView::ScrollBy(float dx, float dy) {
    ScrollTo(BPoint(fOrigin.x + dx, fOrigin.y + dy));
}

BPoint BView::ConvertToParent(BPoint point) const {
    // With the frame's left at 50 and fOrigin.x at 20, x 30 becomes 60 in the parent;
    // ConvertFromParent turns 60 back into 30.
    return BPoint(point.x - fOrigin.x + fFrame.left, point.y - fOrigin.y + fFrame.top);
}

void BView::ConvertToParent(BPoint* point) const {
    *point = ConvertToParent(*point);
}

BRect BView::ConvertToParent(BRect rect) const {
    return BRect(ConvertToParent(rect.LeftTop()), ConvertToParent(rect.RightBottom()));
}

BPoint BView::ConvertFromParent(BPoint point) const {
    return BPoint(point.x - fFrame.left + fOrigin.x, point.y - fFrame.top + fOrigin.y);
}

void BView::ConvertFromParent(BPoint* point) const {
    *point = ConvertFromParent(*point);
}

BRect BView::ConvertFromParent(BRect rect) const {
    return BRect(ConvertFromParent(rect.LeftTop()), ConvertFromParent(rect.RightBottom()));
}

BPoint BView::ConvertToWindow(BPoint point) const {
    // The topmost view's own frame and scroll are applied too, before the point counts as a window
    // position.
    for (const BView* view = this; view; view = view->fParent)
        point = view->ConvertToParent(point);
    return point;
}

BRect BView::ConvertToWindow(BRect rect) const {
    return BRect(ConvertToWindow(rect.LeftTop()), ConvertToWindow(rect.RightBottom()));
}

BPoint BView::ConvertFromWindow(BPoint point) const {
    // The steps must be undone from the outermost view inward, but links only lead upward, so the
    // chain is collected first and walked backwards.
    std::vector<const BView*> chain;
    for (const BView* view = this; view; view = view->fParent)
        chain.push_back(view);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->ConvertFromParent(point);
    return point;
}

BRect BView::ConvertFromWindow(BRect rect) const {
    return BRect(ConvertFromWindow(rect.LeftTop()), ConvertFromWindow(rect.RightBottom()));
}

BPoint BView::ConvertToScreen(BPoint point) const {
    point = ConvertToWindow(point);
    // Without a window the result stays in the coordinates of the topmost view's surroundings.
    return fWindow ? fWindow->ConvertToScreen(point) : point;
}

void BView::ConvertToScreen(BPoint* point) const {
    *point = ConvertToScreen(*point);
}

BRect BView::ConvertToScreen(BRect rect) const {
    return BRect(ConvertToScreen(rect.LeftTop()), ConvertToScreen(rect.RightBottom()));
}

void BView::ConvertToScreen(BRect* rect) const {
    *rect = ConvertToScreen(*rect);
}

BPoint BView::ConvertFromScreen(BPoint point) const {
    if (fWindow)
        point = fWindow->ConvertFromScreen(point);
    return ConvertFromWindow(point);
}

void BView::ConvertFromScreen(BPoint* point) const {
    *point = ConvertFromScreen(*point);
}

BRect BView::ConvertFromScreen(BRect rect) const {
    return BRect(ConvertFromScreen(rect.LeftTop()), ConvertFromScreen(rect.RightBottom()));
}

void BView::ConvertFromScreen(BRect* rect) const {
    *rect = ConvertFromScreen(*rect);
}

BRect BView::VisibleFrameInWindow() const {
    // fFrame is in the parent's coordinates, so the parent does the converting. A child reaching
    // from 80 to 150 inside an ancestor that ends at 100 is cut to 80 to 100.
    BRect visible = fParent ? fParent->ConvertToWindow(fFrame) : fFrame;
    for (const BView* view = fParent; view; view = view->fParent)
        visible = visible & (view->fParent ? view->fParent->ConvertToWindow(view->fFrame) : view->fFrame);
    return visible;
}

// Showing and hiding.

void BView::Hide() {
    // Calls nest: only the step from 0 to 1 repaints, and only the matching last Show does so
    // again.
    if (fHideCount++ == 0)
        InvalidateFrame();
}

void BView::Show() {
    // The count can drop below 0; at -1 it takes two calls of Hide before the view is hidden.
    if (--fHideCount == 0)
        InvalidateFrame();
}

bool BView::HiddenInTree() const {
    for (const BView* view = this; view; view = view->fParent) {
        if (view->fHideCount > 0)
            return true;
    }
    return false;
}

bool BView::IsHidden() const {
    // The window's state is added only here. Invalidate and ViewDrawing ask HiddenInTree alone, so
    // they keep working on a view in a hidden window.
    return HiddenInTree() || (fWindow && fWindow->IsHidden());
}

// Does not test for hidden views as Invalidate does: Hide calls it with the count already raised,
// and the uncovered area still needs repainting.
void BView::InvalidateFrame() {
    if (fWindow)
        fWindow->InvalidateWindowRect(VisibleFrameInWindow());
}

void BView::Invalidate() {
    Invalidate(Bounds());
}

void BView::Invalidate(BRect rect) {
    if (!fWindow || HiddenInTree())
        return;
    fWindow->InvalidateWindowRect(ConvertToWindow(rect) & VisibleFrameInWindow());
}

// Input.

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo) {
    if (!message || !fWindow)
        return;
    BPoint where;
    uint32 buttons;
    GetMouse(&where, &buttons, false);
    // The grab point inside the outline: a pointer at 35 over a rectangle starting at 30 gives 5.
    const BPoint offset(where.x - dragRect.left, where.y - dragRect.top);
    fWindow->fServer->server->StartDrag(fWindow->fServer.get(), *message, offset, replyTo ? replyTo : this);
}

void BView::DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset, BHandler* replyTo) {
    BRect rect = bitmap ? bitmap->Bounds() : BRect(0, 0, 0, 0);
    // Deleted before anything can return early, so the caller gives up the bitmap even if no drag
    // starts.
    delete bitmap;
    BPoint where;
    uint32 buttons;
    GetMouse(&where, &buttons, false);
    // Places the outline so that the other overload works out the same `offset` again, if the
    // pointer has not moved in between.
    rect.OffsetTo(where.x - offset.x, where.y - offset.y);
    DragMessage(message, rect, replyTo);
}

// Either result may be null. The server answers in screen coordinates, converted here to the
// view's; the last argument is ignored.
void BView::GetMouse(BPoint* location, uint32* buttons, bool) {
    BPoint where;
    uint32 held = 0;
    if (fWindow)
        fWindow->fServer->server->GetPointer(&where, &held);
    if (location)
        *location = ConvertFromScreen(where);
    if (buttons)
        *buttons = held;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32) {
    if (!fWindow)
        return B_ERROR;
    fEventMask = mask;
    // A mask without B_POINTER_EVENTS ends the grab only if this view holds it.
    if (mask & B_POINTER_EVENTS)
        fWindow->fPointerGrab = this;
    else if (fWindow->fPointerGrab == this)
        fWindow->fPointerGrab = nullptr;
    return B_OK;
}
