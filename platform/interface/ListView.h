// A list of rows (BListItem) with single or multiple selection. A press on a
// row selects it; moving the mouse with the button held on a row asks
// InitiateDrag whether to start dragging it; a double click or Enter invokes
// the invocation message; the arrow keys move the selection.
#pragma once

#include <vector>

#include "platform/interface/Invoker.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/View.h"

enum list_view_type : int32 {
    B_SINGLE_SELECTION_LIST = 0,
    B_MULTIPLE_SELECTION_LIST = 1,
};

class BScrollBar;

// [locked] As every view. The list never owns its items: removing them (or
// deleting the list) leaves them to whoever made them.
class BListView : public BView, public BInvoker {
public:
    BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    ~BListView() override;

    // Items. AddItem appends (or inserts at `index`, 0 to CountItems()); false
    // for a null item or a bad index. Removing a selected item reports a
    // selection change.
    virtual bool AddItem(BListItem* item);
    virtual bool AddItem(BListItem* item, int32 index);
    virtual bool RemoveItem(BListItem* item);
    virtual BListItem* RemoveItem(int32 index);
    virtual void MakeEmpty();
    BListItem* ItemAt(int32 index) const;
    BListItem* FirstItem() const { return ItemAt(0); }
    BListItem* LastItem() const { return ItemAt(CountItems() - 1); }
    int32 CountItems() const { return static_cast<int32>(fItems.size()); }
    bool IsEmpty() const { return fItems.empty(); }
    bool HasItem(const BListItem* item) const { return IndexOf(item) >= 0; }
    int32 IndexOf(const BListItem* item) const;
    // The row under `point` (view coordinates), -1 when none.
    int32 IndexOf(BPoint point) const;
    // The row's rectangle in view coordinates (invalid for a bad index).
    BRect ItemFrame(int32 index) const;
    void InvalidateItem(int32 index);

    // Selection. Select replaces the selection unless `extend` (multiple lists
    // only); both report a change through SelectionChanged and the selection
    // message when the selection changed.
    void Select(int32 index, bool extend = false);
    void Deselect(int32 index);
    void DeselectAll();
    bool IsItemSelected(int32 index) const;
    // The `n`-th selected row (from 0), -1 when there are fewer.
    int32 CurrentSelection(int32 n = 0) const;
    void ScrollToSelection();
    list_view_type ListType() const { return fListType; }
    void SetListType(list_view_type type);

    // Takes the message (null clears it). The selection message is sent on
    // every change of the selection, the invocation message (BInvoker's) on a
    // double click or Enter; both get "when", "source" and one int32 "index"
    // per selected row.
    void SetSelectionMessage(BMessage* message);
    BMessage* SelectionMessage() const { return fSelectionMessage.get(); }
    uint32 SelectionCommand() const;
    void SetInvocationMessage(BMessage* message);
    BMessage* InvocationMessage() const { return Message(); }
    uint32 InvocationCommand() const { return Command(); }
    status_t Invoke(BMessage* message = nullptr) override;

    // Hooks. SelectionChanged runs after every change of the selection.
    // InitiateDrag runs once per press, when the pointer has moved a few pixels
    // with the button held on row `index` (`where` is the press point,
    // `wasSelected` whether the row was selected before the press); answer
    // true when a drag began (DragMessage). Default: nothing, false.
    virtual void SelectionChanged();
    virtual bool InitiateDrag(BPoint where, int32 index, bool wasSelected);

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void AllAttached() override;
    void DetachedFromWindow() override;
    void FrameResized(float width, float height) override;
    void MakeFocus(bool focus = true) override;
    void WindowActivated(bool active) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    void GetPreferredSize(float* width, float* height) override;

private:
    void SelectionDidChange();
    void UpdateItems();
    void UpdateScrollBar();
    float ContentHeight() const;
    BScrollBar* VerticalScrollBar() const;
    void MoveSelection(int32 delta);
    status_t InvokeWith(BMessage* message);

    std::vector<BListItem*> fItems;
    list_view_type fListType;
    std::unique_ptr<BMessage> fSelectionMessage;

    // The press being tracked.
    bool fTracking = false;
    bool fDragAsked = false;
    int32 fPressIndex = -1;
    bool fPressWasSelected = false;
    BPoint fPressPoint;
    int32 fLastClickIndex = -1; // the row the last press was on
};
