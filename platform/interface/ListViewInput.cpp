// BListView's answers to the mouse and the keyboard.
#include <cmath>

#include "platform/interface/KeyboardNavigation.h"
#include "platform/interface/ListView.h"
#include "platform/interface/Window.h"

namespace {

constexpr float kDragThreshold = 3; // pixels the pointer moves before a drag is offered

} // namespace

void BListView::MouseDown(BPoint where) {
    if ((Flags() & B_NAVIGABLE) != 0 && !IsFocus())
        MakeFocus(true);
    // Rows are hit by height alone, so -1 means the press was above the first row or below the
    // last.
    int32 index = IndexOf(where);
    if (index < 0) {
        // In a multiple selection list, a press off the rows with Shift or Command held keeps the
        // selection, so a missed extending click loses nothing.
        if (fListType == B_SINGLE_SELECTION_LIST ||
            (current_modifiers(this) & (B_SHIFT_KEY | B_COMMAND_KEY)) == 0)
            DeselectAll();
        return;
    }
    // Must be read before the selection changes below; both the drag hook and the double click
    // test need the earlier state.
    bool wasSelected = IsItemSelected(index);
    // The server counts the clicks; a double click must stay on one row.
    BMessage* press = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    int32 clicks = press != nullptr ? press->GetInt32("clicks", 1) : 1;
    bool doubleClick = clicks >= 2 && index == fLastClickIndex;
    fLastClickIndex = index;

    bool extend = fListType == B_MULTIPLE_SELECTION_LIST &&
                  (current_modifiers(this) & (B_SHIFT_KEY | B_COMMAND_KEY)) != 0;
    if (extend && wasSelected)
        Deselect(index);
    else
        Select(index, extend);

    fTracking = true;
    fDragAsked = false;
    fPressIndex = index;
    fPressWasSelected = wasSelected;
    fPressPoint = where;
    // Asks for pointer events outside the view too, so that a drag leaving the list and its
    // release are still seen.
    SetMouseEventMask(B_POINTER_EVENTS);
    if (doubleClick && wasSelected)
        Invoke();
}

void BListView::MouseMoved(BPoint where, uint32, const BMessage*) {
    if (!fTracking || fDragAsked)
        return;
    BMessage* moved = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    // A message without "buttons" counts as a button held, so only an explicit 0 ends the
    // tracking.
    if (moved != nullptr && moved->GetInt32("buttons", 1) == 0) {
        fTracking = false; // the release went elsewhere
        return;
    }
    // Both axes have to stay under the threshold to wait: a move of (2, 2) does nothing yet, while
    // (3, 0) offers the drag.
    if (std::fabs(where.x - fPressPoint.x) < kDragThreshold &&
        std::fabs(where.y - fPressPoint.y) < kDragThreshold)
        return;
    // Set before the hook is called, so that it is asked once per press whatever it answers.
    fDragAsked = true;
    if (ItemAt(fPressIndex) != nullptr && InitiateDrag(fPressPoint, fPressIndex, fPressWasSelected))
        fTracking = false;
}

void BListView::MouseUp(BPoint) {
    fTracking = false;
}

void BListView::MoveSelection(int32 delta) {
    if (IsEmpty())
        return;
    int32 current = CurrentSelection();
    int32 target;
    if (current < 0)
        target = delta > 0 ? 0 : CountItems() - 1;
    else
        target = std::clamp(current + delta, 0, CountItems() - 1);
    Select(target);
    ScrollToSelection();
}

void BListView::KeyDown(const char* bytes, int32 numBytes) {
    if (numBytes != 1) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    int32 page = 1;
    // A page is one row less than fits, and at least 1. A Height() of 99 and rows of 15 give 100 /
    // 15, cut to 6, so page is 5. The height test avoids dividing by zero.
    if (!IsEmpty() && fItems.front()->Height() > 0)
        page = std::max<int32>(1, int32((Bounds().Height() + 1) / fItems.front()->Height()) - 1);
    switch (bytes[0]) {
    case B_UP_ARROW:
        MoveSelection(-1);
        return;
    case B_DOWN_ARROW:
        MoveSelection(1);
        return;
    case B_PAGE_UP:
        MoveSelection(-page);
        return;
    case B_PAGE_DOWN:
        MoveSelection(page);
        return;
    case B_HOME:
        MoveSelection(-CountItems());
        return;
    case B_END:
        MoveSelection(CountItems());
        return;
    case B_ENTER:
    case B_SPACE:
        if (CurrentSelection() >= 0)
            Invoke();
        return;
    case B_TAB:
        // Tab is consumed only when the focus moved; otherwise it goes on to BView like an
        // unhandled key.
        if (navigate_focus(this))
            return;
        break;
    default:
        break;
    }
    BView::KeyDown(bytes, numBytes);
}

void BListView::MessageReceived(BMessage* message) {
    BView::MessageReceived(message);
}

void BListView::MakeFocus(bool focus) {
    BView::MakeFocus(focus);
    Invalidate();
}

void BListView::WindowActivated(bool active) {
    BView::WindowActivated(active);
    if (IsFocus())
        Invalidate();
}
