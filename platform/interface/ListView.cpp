/*
 * Keeps an ordered array of borrowed row pointers, stacks the rows by adding up their heights, and
 * stores the selection in the rows themselves. No positions are cached, so hit testing, frames and
 * drawing add up heights from the first row. Adding or removing rows ends in UpdateScrollBar,
 * which recomputes the scroll range, while a change of selection ends in SelectionDidChange, which
 * runs the hook and then sends the selection message. A row must stay alive while it is in the
 * list, because these walks dereference it.
 */
#include "platform/interface/ListView.h"

#include <algorithm>
#include <cmath>

#include "platform/interface/ControlLook.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fListType(type) {
    SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
}

BListView::~BListView() = default;

bool BListView::AddItem(BListItem* item) {
    return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 index) {
    if (item == nullptr || index < 0 || index > CountItems())
        return false;
    BFont font;
    GetFont(&font);
    // Measured before it is inserted, so that UpdateScrollBar below already counts the row's
    // height in this view's font.
    item->Update(this, &font);
    fItems.insert(fItems.begin() + index, item);
    UpdateScrollBar();
    Invalidate();
    return true;
}

bool BListView::RemoveItem(BListItem* item) {
    int32 index = IndexOf(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

BListItem* BListView::RemoveItem(int32 index) {
    BListItem* item = ItemAt(index);
    if (item == nullptr)
        return nullptr;
    // Read before Deselect clears it. The change is reported only at the end, when the row is
    // gone, so the hook and the message see the remaining rows.
    bool wasSelected = item->IsSelected();
    item->Deselect();
    fItems.erase(fItems.begin() + index);
    if (fPressIndex == index)
        fTracking = false;
    UpdateScrollBar();
    Invalidate();
    if (wasSelected)
        SelectionDidChange();
    return item;
}

void BListView::MakeEmpty() {
    // Has to be asked before the rows are deselected, otherwise the change could no longer be
    // detected.
    bool hadSelection = CurrentSelection() >= 0;
    for (BListItem* item : fItems)
        item->Deselect();
    fItems.clear();
    fTracking = false;
    ScrollTo(BPoint(0, 0));
    UpdateScrollBar();
    Invalidate();
    if (hadSelection)
        SelectionDidChange();
}

BListItem* BListView::ItemAt(int32 index) const {
    return index >= 0 && index < CountItems() ? fItems[index] : nullptr;
}

int32 BListView::IndexOf(const BListItem* item) const {
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : static_cast<int32>(it - fItems.begin());
}

int32 BListView::IndexOf(BPoint point) const {
    float top = 0;
    for (int32 i = 0; i < CountItems(); i++) {
        float bottom = top + fItems[i]->Height();
        // The bottom edge belongs to the next row: with two rows of height 15, y 14.9 hits row 0
        // and y 15 hits row 1. The x coordinate is not looked at.
        if (point.y >= top && point.y < bottom)
            return i;
        top = bottom;
    }
    return -1;
}

BRect BListView::ItemFrame(int32 index) const {
    if (index < 0 || index >= CountItems())
        return BRect();
    float top = 0;
    for (int32 i = 0; i < index; i++)
        top += fItems[i]->Height();
    BRect bounds = Bounds();
    // BRect edges are inclusive, hence the 1 subtracted: row 1 among rows of height 15 spans 15 to
    // 29.
    return BRect(0, top, std::max(bounds.right, 0.0f), top + fItems[index]->Height() - 1);
}

void BListView::InvalidateItem(int32 index) {
    BRect frame = ItemFrame(index);
    if (frame.IsValid())
        Invalidate(frame);
}

void BListView::Select(int32 index, bool extend) {
    if (index < 0 || index >= CountItems())
        return;
    // A single selection list drops `extend`, so the loop below clears the other rows and at most
    // one stays selected.
    extend = extend && fListType == B_MULTIPLE_SELECTION_LIST;
    bool changed = false;
    if (!extend) {
        for (int32 i = 0; i < CountItems(); i++) {
            if (i != index && fItems[i]->IsSelected()) {
                fItems[i]->Deselect();
                InvalidateItem(i);
                changed = true;
            }
        }
    }
    if (!fItems[index]->IsSelected()) {
        fItems[index]->Select();
        InvalidateItem(index);
        changed = true;
    }
    // Selecting a row that is already the sole selection changes nothing and so sends no message.
    if (changed)
        SelectionDidChange();
}

void BListView::Deselect(int32 index) {
    BListItem* item = ItemAt(index);
    if (item == nullptr || !item->IsSelected())
        return;
    item->Deselect();
    InvalidateItem(index);
    SelectionDidChange();
}

void BListView::DeselectAll() {
    bool changed = false;
    for (int32 i = 0; i < CountItems(); i++) {
        if (fItems[i]->IsSelected()) {
            fItems[i]->Deselect();
            InvalidateItem(i);
            changed = true;
        }
    }
    if (changed)
        SelectionDidChange();
}

bool BListView::IsItemSelected(int32 index) const {
    BListItem* item = ItemAt(index);
    return item != nullptr && item->IsSelected();
}

int32 BListView::CurrentSelection(int32 n) const {
    for (int32 i = 0; i < CountItems(); i++) {
        // `n` counts down only on selected rows, because && skips the decrement for the others.
        // With rows 2 and 5 selected, n = 1 passes row 2 and returns 5.
        if (fItems[i]->IsSelected() && n-- == 0)
            return i;
    }
    return -1;
}

void BListView::SetListType(list_view_type type) {
    fListType = type;
    // CurrentSelection(1) finds a second selected row. Select then keeps the first one and drops
    // the rest; fListType is set beforehand, and `extend` is left false.
    if (type == B_SINGLE_SELECTION_LIST && CurrentSelection(1) >= 0)
        Select(CurrentSelection());
}

void BListView::SetSelectionMessage(BMessage* message) {
    fSelectionMessage.reset(message);
}

uint32 BListView::SelectionCommand() const {
    return fSelectionMessage ? fSelectionMessage->what : 0;
}

void BListView::SetInvocationMessage(BMessage* message) {
    SetMessage(message);
}

status_t BListView::InvokeWith(BMessage* message) {
    if (message == nullptr)
        return B_BAD_VALUE;
    // The fields go into a copy, so the stored message can be sent again without piling up old
    // "index" values.
    BMessage copy(*message);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    // Stops at the first n without a selected row, so "index" values are added in ascending order,
    // and none when nothing is selected.
    for (int32 n = 0, index; (index = CurrentSelection(n)) >= 0; n++)
        copy.AddInt32("index", index);
    return PostToTarget(&copy);
}

status_t BListView::Invoke(BMessage* message) {
    // With neither an argument nor an invocation message, InvokeWith gets null and returns
    // B_BAD_VALUE.
    return InvokeWith(message != nullptr ? message : Message());
}

void BListView::SelectionDidChange() {
    SelectionChanged();
    if (fSelectionMessage)
        InvokeWith(fSelectionMessage.get());
}

void BListView::SelectionChanged() {}

bool BListView::InitiateDrag(BPoint, int32, bool) {
    return false;
}

float BListView::ContentHeight() const {
    float height = 0;
    for (BListItem* item : fItems)
        height += item->Height();
    return height;
}

BScrollBar* BListView::VerticalScrollBar() const {
    auto* scroller = dynamic_cast<BScrollView*>(Parent());
    // The bar is used only if the parent scroll view really scrolls this list.
    return scroller != nullptr && scroller->Target() == this ? scroller->ScrollBar(B_VERTICAL) : nullptr;
}

void BListView::UpdateScrollBar() {
    BScrollBar* bar = VerticalScrollBar();
    float visible = Bounds().Height() + 1;
    // `extra` is how far the top may scroll. With bounds from 0 to 99, 100 pixels are visible;
    // content of 250 gives a range of 0 to 150 and a proportion of 0.4.
    float extra = std::max(0.0f, ContentHeight() - visible);
    // After rows are removed the old offset may lie past the end, so it is pulled back even when
    // there is no scroll bar.
    if (Bounds().top > extra)
        ScrollTo(BPoint(Bounds().left, extra));
    if (bar == nullptr)
        return;
    bar->SetRange(0, extra);
    bar->SetProportion(ContentHeight() > 0 ? std::min(1.0f, visible / ContentHeight()) : 1);
    bar->SetSteps(fItems.empty() ? 12 : fItems.front()->Height(), std::max(1.0f, visible - 12));
    bar->SetValue(Bounds().top);
}

void BListView::ScrollToSelection() {
    BRect frame = ItemFrame(CurrentSelection());
    if (!frame.IsValid())
        return;
    BRect bounds = Bounds();
    if (frame.top < bounds.top)
        ScrollTo(BPoint(bounds.left, frame.top));
    else if (frame.bottom > bounds.bottom)
        ScrollTo(BPoint(bounds.left, frame.bottom - bounds.Height()));
    else
        return;
    UpdateScrollBar();
}

void BListView::UpdateItems() {
    BFont font;
    GetFont(&font);
    for (BListItem* item : fItems)
        item->Update(this, &font);
    UpdateScrollBar();
}

void BListView::Draw(BRect updateRect) {
    for (int32 i = 0; i < CountItems(); i++) {
        BRect frame = ItemFrame(i);
        // Rows outside the update rectangle are skipped, but their heights still count through
        // ItemFrame.
        if (frame.Intersects(updateRect))
            fItems[i]->DrawItem(this, frame, false);
    }
    if (IsFocus() && Window() != nullptr && Window()->IsActive())
        draw_focus_outline(this, Bounds());
}

void BListView::AttachedToWindow() {
    BView::AttachedToWindow();
    // Rows added before now took their width and font from a detached view, so they are measured
    // again.
    UpdateItems();
}

void BListView::AllAttached() {
    BView::AllAttached();
    UpdateScrollBar();
}

void BListView::DetachedFromWindow() {
    fTracking = false;
    BView::DetachedFromWindow();
}

void BListView::FrameResized(float width, float height) {
    BView::FrameResized(width, height);
    UpdateScrollBar();
    Invalidate();
}

void BListView::SetFont(const BFont* font, uint32 mask) {
    BView::SetFont(font, mask);
    UpdateItems();
    Invalidate();
}

void BListView::GetPreferredSize(float* width, float* height) {
    if (width != nullptr)
        *width = Bounds().Width();
    if (height != nullptr)
        *height = std::max(0.0f, ContentHeight() - 1);
}
