// BWindow's message routing: the server's mouse, key, drop, activation, move,
// resize and screen messages, and the update pass that runs Draw.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/app/Application.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/interface/interface_private.h"
#include "platform/server/WindowServer.h"

// Parents first, so children draw over them.
void BWindow::DrawTree(BView* view, const RectRegion& dirty) {
    // Returning before the loop leaves out the hidden view's children too.
    if (view->fHideCount > 0)
        return;
    RectRegion part = view_clip_in_window(view);
    part.IntersectWith(dirty);
    // DrawTo gets only the bounding box of the part, which may span pixels that are not dirty;
    // fUpdateClip, set by RunUpdate, holds the drawing to the update.
    if (!part.IsEmpty())
        view->DrawTo(RectRegion::ToRect(part.Bounds()));
    // Children get the whole dirty region and not `part`, from which view_clip_in_window has
    // normally cut the area of the shown children.
    for (int32 i = 0; i < view->CountChildren(); i++)
        DrawTree(view->ChildAt(i), dirty);
}

namespace {

// The point in `view`'s coordinates, also left in the current message as
// "be:view_where" for hooks that read the message ("where" is the screen's).
BPoint local_point(BMessage* message, BView* view, BPoint windowPoint) {
    const BPoint local = view->ConvertFromWindow(windowPoint);
    // One move can visit several views with the same message, so the previous view's point must go
    // first.
    message->RemoveName("be:view_where");
    message->AddPoint("be:view_where", local);
    return local;
}

} // namespace

void BWindow::DispatchMessage(BMessage* message, BHandler* handler) {
    // Tested before `what`, since a dropped message may carry any code and must not be taken for
    // input or a server message.
    if (message->WasDropped()) {
        DeliverDrop(message);
        return;
    }
    switch (message->what) {
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED:
        MouseMessage(message);
        return;
    case B_KEY_DOWN:
    case B_KEY_UP:
        KeyMessage(message);
        return;
    case kUpdateMessage:
        RunUpdate();
        return;
    case B_WINDOW_ACTIVATED: {
        const bool active = message->GetBool("active", false);
        WindowActivated(active);
        // fFocus is read after the window's own hook, which may have changed it.
        if (fFocus)
            fFocus->WindowActivated(active);
        return;
    }
    case B_WINDOW_MOVED: {
        BPoint where;
        if (message->FindPoint("where", &where) == B_OK)
            FrameMoved(where);
        return;
    }
    case B_WINDOW_RESIZED: {
        // The current size, not one from the message, so a late message after several resizes
        // still applies the newest. The views are resized before FrameResized runs, so the hook
        // sees them in place.
        const BRect bounds = Bounds();
        if (fTop->Bounds().Width() != bounds.Width() || fTop->Bounds().Height() != bounds.Height())
            fTop->ResizeTo(bounds.Width(), bounds.Height());
        fTop->Invalidate();
        FrameResized(bounds.Width(), bounds.Height());
        return;
    }
    case B_SCREEN_CHANGED: {
        BRect frame;
        message->FindRect("frame", &frame);
        ScreenChanged(frame, color_space(message->GetInt32("mode", B_RGB32)));
        return;
    }
    default:
        BLooper::DispatchMessage(message, handler);
    }
}

void BWindow::MessageReceived(BMessage* message) {
    BLooper::MessageReceived(message);
}

void BWindow::RunUpdate() {
    // Cleared before drawing, and fDirty is emptied by the swap, so an Invalidate made from a Draw
    // hook posts a new update instead of being lost in this one.
    fUpdatePending = false;
    RectRegion dirty;
    std::swap(dirty, *fDirty);
    // The window may have shrunk since these areas were added.
    dirty.IntersectWith(RectRegion::ToPixels(fTop->Frame()));
    if (dirty.IsEmpty())
        return;
    // Points at a local, so it must be null again before this method returns.
    fUpdateClip = &dirty;
    DrawTree(fTop, dirty);
    fUpdateClip = nullptr;
    fServer->server->ReportDamage(fServer.get(), dirty);
}

void BWindow::MouseMessage(BMessage* message) {
    BPoint screen;
    if (message->FindPoint("where", &screen) != B_OK)
        return;
    const BPoint where = ConvertFromScreen(screen);
    const bool exited = message->GetBool("_exited", false);
    const bool outside = exited || message->GetBool("_outside", false);
    BMessage drag;
    const BMessage* dragMessage = message->FindMessage("_drag", &drag) == B_OK ? &drag : nullptr;
    BView* under = outside ? nullptr : FindView(where);

    switch (message->what) {
    case B_MOUSE_DOWN:
        // No B_ENTERED_VIEW is sent here, so the next move over the same view counts as
        // B_INSIDE_VIEW.
        fMouseView = under;
        if (under)
            under->MouseDown(local_point(message, under, where));
        return;
    case B_MOUSE_UP: {
        // A grabbing view gets the release wherever the pointer is. The grab ends before the hook
        // runs, so one set inside MouseUp lasts.
        BView* target = fPointerGrab ? fPointerGrab : under;
        fPointerGrab = nullptr;
        if (target)
            target->MouseUp(local_point(message, target, where));
        return;
    }
    default:
        break;
    }
    // Moves: the view left gets B_EXITED_VIEW, the one entered B_ENTERED_VIEW.
    if (under != fMouseView) {
        if (BView* left = fMouseView) {
            // Cleared before the hook, which may remove the view.
            fMouseView = nullptr;
            left->MouseMoved(local_point(message, left, where), B_EXITED_VIEW, dragMessage);
        }
        // The exit hook may have removed views; look again.
        under = outside ? nullptr : FindView(where);
        fMouseView = under;
        if (under)
            under->MouseMoved(local_point(message, under, where), B_ENTERED_VIEW, dragMessage);
    } else if (under) {
        under->MouseMoved(local_point(message, under, where), B_INSIDE_VIEW, dragMessage);
    }
    // The grabbing view also hears moves that went to another view, or to none. It can still be
    // told B_INSIDE_VIEW, when a view on top of it is the one under the pointer. With bounds 0 to
    // 99 wide, a local x of 120 gives B_OUTSIDE_VIEW.
    if (fPointerGrab && fPointerGrab != under) {
        const BPoint local = local_point(message, fPointerGrab, where);
        const bool inside = !outside && fPointerGrab->Bounds().Contains(local);
        fPointerGrab->MouseMoved(local, inside ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, dragMessage);
    }
}

void BWindow::KeyMessage(BMessage* message) {
    const char* bytes = nullptr;
    if (message->FindString("bytes", &bytes) != B_OK || !bytes)
        return;
    // Command (or Control) + Q asks the application to quit, from any window.
    const int32 modifiers = message->GetInt32("modifiers", 0);
    // The text must be exactly one character. The release is swallowed like the press, so the
    // focus view sees neither.
    if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) && (bytes[0] == 'q' || bytes[0] == 'Q') &&
        bytes[1] == '\0') {
        if (message->what == B_KEY_DOWN && be_app)
            be_app->PostMessage(B_QUIT_REQUESTED);
        return;
    }
    // Without a focus view, a key release goes nowhere, and a Tab press is not passed to the key
    // target.
    if (!fFocus) {
        // Tab puts the focus on the first view that takes it.
        if (message->what == B_KEY_DOWN && bytes[0] == B_TAB)
            NavigateFocus(!(message->GetInt32("modifiers", 0) & B_SHIFT_KEY));
        else if (message->what == B_KEY_DOWN)
            post_unhandled_key(this, message);
        return;
    }
    // Counts bytes, so a single character encoded in several bytes has a length above 1.
    const int32 length = int32(std::strlen(bytes));
    if (message->what == B_KEY_DOWN)
        fFocus->KeyDown(bytes, length);
    else
        fFocus->KeyUp(bytes, length);
}

namespace {

std::mutex gKeyTargetLock;
BLooper* gKeyTarget = nullptr; // guarded by gKeyTargetLock

} // namespace

void set_unhandled_key_target(BLooper* target) {
    std::lock_guard lock(gKeyTargetLock);
    gKeyTarget = target;
}

void post_unhandled_key(BWindow* window, const BMessage* message) {
    if (message == nullptr || message->what != B_KEY_DOWN)
        return;
    // Copied because the caller's message must keep its own `what`, and built before the lock is
    // taken, so only the post runs under it.
    BMessage copy(*message);
    copy.what = B_UNHANDLED_KEY;
    copy.AddString("be:window", window->Title());
    // Held while posting, so that replacing the target waits for this post.
    std::lock_guard lock(gKeyTargetLock);
    if (gKeyTarget != nullptr)
        gKeyTarget->PostMessage(&copy);
}

void BWindow::DeliverDrop(BMessage* message) {
    const BPoint where = ConvertFromScreen(message->DropPoint());
    // A drop on a part of the content area with no shown view goes to the window itself.
    if (BView* target = FindView(where))
        target->MessageReceived(message);
    else
        MessageReceived(message);
}

// The views that take the focus from the keyboard (B_NAVIGABLE), in tree order.
static void collect_navigable(BView* view, std::vector<BView*>* views) {
    if (view->IsHidden())
        return;
    // A parent is added before its children, which gives the tree order that NavigateFocus steps
    // through.
    if (view->Flags() & B_NAVIGABLE)
        views->push_back(view);
    for (int32 i = 0; i < view->CountChildren(); i++)
        collect_navigable(view->ChildAt(i), views);
}

void BWindow::NavigateFocus(bool forward) {
    std::vector<BView*> views;
    for (int32 i = 0; i < fTop->CountChildren(); i++)
        collect_navigable(fTop->ChildAt(i), &views);
    // Also keeps the remainders below from dividing by zero.
    if (views.empty())
        return;
    // Not found when there is no focus, or when the focus view is hidden or not navigable; then
    // forward starts at the first view and backward at the last. With three views, forward from
    // index 2 gives 3 % 3 = 0, and backward from 0 gives (0 + 3 - 1) % 3 = 2; adding the size
    // first keeps the unsigned value from wrapping.
    auto current = std::find(views.begin(), views.end(), fFocus);
    size_t next;
    if (current == views.end())
        next = forward ? 0 : views.size() - 1;
    else if (forward)
        next = (size_t(current - views.begin()) + 1) % views.size();
    else
        next = (size_t(current - views.begin()) + views.size() - 1) % views.size();
    views[next]->MakeFocus(true);
}
