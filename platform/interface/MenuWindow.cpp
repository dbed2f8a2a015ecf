/*
 * Shows a snapshot of a menu's rows in a window and reports one result, the picked row or -1 for
 * none. open_menu_window sizes and places the window; the row views take the mouse, the view
 * around them takes the keys and keeps the highlight, and both end in MenuWindow::Finish. MenuLink
 * carries the result to the opener's thread. Its lock guards the pointers to both sides: the
 * window clears its own when destroyed, and Disconnect clears the owner's.
 */
#include "platform/interface/MenuWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/interface/ControlLook.h"
#include "platform/interface/Screen.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"

namespace {

constexpr float kMarkWidth = 14; // room for the mark left of the label
constexpr float kRightPadding = 10;
constexpr float kRowPadding = 2; // above and below the label

class MenuItemsView;

// One row; a view of its own so that automation finds it by its label.
class MenuRowView : public BView {
public:
    MenuRowView(BRect frame, int32 index, const MenuRow& row)
        : BView(frame, row.label.c_str(), B_FOLLOW_NONE, B_WILL_DRAW), fIndex(index), fRow(row) {}

    // A separator has no label, so a search by label does not meet it.
    const char* Label() const override { return fRow.separator ? nullptr : fRow.label.c_str(); }
    void Draw(BRect) override;
    void MouseDown(BPoint) override;
    void MouseUp(BPoint) override;
    void MouseMoved(BPoint, uint32 transit, const BMessage*) override;

private:
    MenuItemsView* Items() const;
    int32 fIndex;
    MenuRow fRow;
};

// The window's content: the rows in columns, and the keyboard.
class MenuItemsView : public BView {
public:
    MenuItemsView(BRect frame, const MenuSnapshot& snapshot, int32 rowsPerColumn, float columnWidth,
                  float rowHeight)
        : BView(frame, "_menu_items_", B_FOLLOW_ALL, B_WILL_DRAW), fSnapshot(snapshot),
          fRowsPerColumn(rowsPerColumn), fHighlight(snapshot.highlight) {
        SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
        SetFont(&snapshot.font);
        for (int32 i = 0; i < int32(snapshot.rows.size()); i++) {
            float left = (i / rowsPerColumn) * columnWidth;
            float top = (i % rowsPerColumn) * rowHeight;
            auto* row = new MenuRowView(BRect(left, top, left + columnWidth - 1, top + rowHeight - 1), i,
                                        snapshot.rows[i]);
            row->SetViewColor(ViewColor());
            row->SetFont(&snapshot.font);
            AddChild(row);
        }
    }

    int32 Highlight() const { return fHighlight; }
    void SetHighlight(int32 index) {
        if (index == fHighlight)
            return;
        // Both the row losing the highlight and the one gaining it are repainted; -1, for no row,
        // is passed over by InvalidateRow.
        InvalidateRow(fHighlight);
        fHighlight = index;
        InvalidateRow(fHighlight);
    }
    bool Pickable(int32 index) const {
        return index >= 0 && index < int32(fSnapshot.rows.size()) && fSnapshot.rows[index].enabled &&
               !fSnapshot.rows[index].separator;
    }
    void Finish(int32 index);

    void KeyDown(const char* bytes, int32 numBytes) override;

private:
    void InvalidateRow(int32 index) {
        // The constructor adds one child per row in order, so a row's index is also its child
        // index.
        if (index >= 0 && index < CountChildren())
            ChildAt(index)->Invalidate();
    }
    void Step(int32 delta);

    MenuSnapshot fSnapshot;
    int32 fRowsPerColumn;
    int32 fHighlight;
};

class MenuWindow : public BWindow {
public:
    MenuWindow(BRect frame, const MenuSnapshot& snapshot, std::shared_ptr<MenuLink> link)
        : BWindow(frame, snapshot.title.c_str(), B_BORDERED_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
                  B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE |
                      B_WILL_ACCEPT_FIRST_CLICK),
          fLink(std::move(link)) {
        std::lock_guard guard(fLink->lock);
        fLink->window = this;
    }

    ~MenuWindow() override {
        // The lock holds destruction back while another thread reads the pointer in OpenMenuWindow
        // or posts through it in Disconnect.
        std::lock_guard guard(fLink->lock);
        if (fLink->window == this)
            fLink->window = nullptr;
    }

    // Reports once, then quits at the next turn of the loop (never from inside
    // a view's hook, whose frames are still on the stack).
    void Finish(int32 index, const BPoint* pressedAt = nullptr) {
        if (fFinished)
            return;
        // Set before the report, so the quit or loss of activation that follows adds no second
        // one: after a pick of row 3, a later Finish(-1) returns at once.
        fFinished = true;
        fLink->Report(index, pressedAt);
        PostMessage(B_QUIT_REQUESTED);
    }

    bool QuitRequested() override {
        // Also reached after Disconnect has asked for the quit. The owner is cleared by then, so
        // nothing is posted, but the link is still marked finished.
        Finish(-1);
        return true;
    }

    void WindowActivated(bool active) override {
        BWindow::WindowActivated(active);
        if (active)
            return;
        // A press took the activation away: tell the opener where, so that
        // a press on the item that opened the menu only closes it.
        BPoint where;
        uint32 buttons = 0;
        BView* top = ChildAt(0);
        if (top != nullptr)
            top->GetMouse(&where, &buttons, false);
        // Without a button down, as when the activation changes by other means, no place is
        // reported and the opener holds back no press.
        if (top != nullptr && buttons != 0) {
            BPoint screen = top->ConvertToScreen(where);
            Finish(-1, &screen);
        } else {
            Finish(-1);
        }
    }

private:
    std::shared_ptr<MenuLink> fLink;
    bool fFinished = false;
};

void MenuItemsView::Finish(int32 index) {
    // The cast gives null when the view is in no window, and then nothing happens.
    if (auto* window = dynamic_cast<MenuWindow*>(Window()))
        window->Finish(index);
}

// Moves the highlight by `delta`, going on in the same direction past rows that cannot be picked.
// If it reaches the end without finding one, the highlight stays where it was.
void MenuItemsView::Step(int32 delta) {
    int32 count = static_cast<int32>(fSnapshot.rows.size());
    if (count == 0)
        return;
    int32 index = fHighlight;
    for (int32 tries = 0; tries < count; tries++) {
        // With no highlight, starts at the first or last row according to direction. If row 1 is a
        // separator, a step of 1 from row 0 tries 1 and then settles on 2. Larger steps are
        // clamped: with 7 rows, 5 on from row 4 gives row 6.
        index = index < 0 ? (delta > 0 ? 0 : count - 1) : std::clamp(index + delta, 0, count - 1);
        if (Pickable(index))
            break;
        if ((index == 0 && delta < 0) || (index == count - 1 && delta > 0))
            return;
    }
    if (Pickable(index))
        SetHighlight(index);
}

void MenuItemsView::KeyDown(const char* bytes, int32 numBytes) {
    if (numBytes != 1) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    switch (bytes[0]) {
    case B_UP_ARROW:
        Step(-1);
        break;
    case B_DOWN_ARROW:
        Step(1);
        break;
    case B_LEFT_ARROW:
        // A whole column's worth of rows lands on the same line of the column beside it: with 5
        // per column, row 7 goes to row 2.
        Step(-fRowsPerColumn);
        break;
    case B_RIGHT_ARROW:
        Step(fRowsPerColumn);
        break;
    case B_HOME:
        // Without a highlight Step begins at the end it is moving away from, so Home finds the
        // first pickable row and End the last.
        SetHighlight(-1);
        Step(1);
        break;
    case B_END:
        SetHighlight(-1);
        Step(-1);
        break;
    case B_ENTER:
    case B_SPACE:
        // The highlight starts on the marked row, which may be disabled; Enter then does nothing
        // and the menu stays open.
        if (Pickable(fHighlight))
            Finish(fHighlight);
        break;
    case B_ESCAPE:
        Finish(-1);
        break;
    default:
        BView::KeyDown(bytes, numBytes);
        break;
    }
}

MenuItemsView* MenuRowView::Items() const {
    // The cast relies on rows being added only to a MenuItemsView, as its constructor does.
    return static_cast<MenuItemsView*>(Parent());
}

void MenuRowView::Draw(BRect) {
    BRect bounds = Bounds();
    if (fRow.separator) {
        float y = std::floor((bounds.top + bounds.bottom) / 2);
        SetHighColor(tint_color(ViewColor(), B_DARKEN_2_TINT));
        StrokeLine(BPoint(bounds.left + 4, y), BPoint(bounds.right - 4, y));
        SetHighColor(tint_color(ViewColor(), B_LIGHTEN_MAX_TINT));
        StrokeLine(BPoint(bounds.left + 4, y + 1), BPoint(bounds.right - 4, y + 1));
        return;
    }
    rgb_color background = ViewColor();
    // A disabled row may hold the starting highlight, but it is not painted as selected.
    if (Items()->Highlight() == fIndex && fRow.enabled) {
        background = ui_color(B_MENU_SELECTION_BACKGROUND_COLOR);
        SetHighColor(background);
        FillRect(bounds);
    }
    rgb_color text = text_color_on(background);
    if (!fRow.enabled)
        text = tint_color(background, B_DARKEN_3_TINT);
    float baseline = centered_baseline(this, bounds);
    if (fRow.marked) {
        // A round mark, centred on the text's middle.
        font_height height;
        GetFontHeight(&height);
        // With the baseline at 14 and an ascent of 10 the middle is 9, so the mark reaches from 7
        // to 11.
        float middle = std::round(baseline - height.ascent / 2);
        SetHighColor(text);
        FillEllipse(BRect(5, middle - 2, 9, middle + 2));
    }
    SetHighColor(text);
    SetLowColor(background);
    DrawString(fRow.label.c_str(), BPoint(kMarkWidth, baseline));
}

// A press only moves the highlight; the pick waits for the release.
void MenuRowView::MouseDown(BPoint) {
    if (Items()->Pickable(fIndex))
        Items()->SetHighlight(fIndex);
}

void MenuRowView::MouseUp(BPoint where) {
    if (Bounds().Contains(where) && Items()->Pickable(fIndex))
        Items()->Finish(fIndex);
}

void MenuRowView::MouseMoved(BPoint, uint32 transit, const BMessage*) {
    // Leaving a row changes nothing, so the last highlight stays and the arrow keys go on from it.
    if ((transit == B_ENTERED_VIEW || transit == B_INSIDE_VIEW) && Items()->Pickable(fIndex))
        Items()->SetHighlight(fIndex);
}

} // namespace

// Runs in the menu window's thread. An index of 0 or more is sent as a pick and -1 as a close;
// after Disconnect nothing is posted, but the result is still recorded for whoever waits on
// `done`.
void MenuLink::Report(int32 index, const BPoint* pressedAt) {
    std::lock_guard guard(lock);
    if (ownerLooper != nullptr) {
        BMessage message(index >= 0 ? MENU_WINDOW_PICKED : MENU_WINDOW_CLOSED);
        // The receiver only compares this pointer with its open link and does not follow it.
        message.AddPointer("link", this);
        if (pressedAt != nullptr)
            message.AddPoint("pressed at", *pressedAt);
        message.AddInt32("index", index);
        // PostMessage vouches for the looper itself, and only copies.
        ownerLooper->PostMessage(&message, owner);
    }
    // The first result stands; a later report does not change `picked`.
    if (!finished) {
        finished = true;
        picked = index;
        done.notify_all();
    }
}

// Report holds the same lock, so once this returns nothing more is posted to the owner. Messages
// posted earlier may still arrive, and PickFromWindow compares their link with the open one.
void MenuLink::Disconnect() {
    std::lock_guard guard(lock);
    ownerLooper = nullptr;
    owner = nullptr;
    // The window quits in its own thread. Posting under the lock keeps its destructor from
    // finishing in between.
    if (window != nullptr)
        window->PostMessage(B_QUIT_REQUESTED);
}

// Lays the rows out in as few columns as the room below or above the item allows, then shows the
// window there and makes it active. The row height comes from the font and the column width from
// the widest label.
BWindow* open_menu_window(const MenuSnapshot& snapshot, BRect itemScreenFrame,
                          std::shared_ptr<MenuLink> link) {
    font_height metrics;
    snapshot.font.GetHeight(&metrics);
    // Ascent 9.3, descent 2.6 and leading 0.5 make 12.4, rounded up to 13, plus 4 of padding: 17.
    float rowHeight = std::ceil(metrics.ascent + metrics.descent + metrics.leading) + 2 * kRowPadding;
    float columnWidth = 40;
    for (const MenuRow& row : snapshot.rows)
        columnWidth = std::max(columnWidth, std::ceil(snapshot.font.StringWidth(row.label.c_str())));
    columnWidth += kMarkWidth + kRightPadding;
    // Edges are inclusive, so an item covers Width() + 1; the menu is made no narrower than that.
    columnWidth = std::max(columnWidth, itemScreenFrame.Width() + 1);

    BRect screen = BScreen().Frame();
    const float border = 1; // the bordered look's frame outside the content
    int32 count = std::max<int32>(1, static_cast<int32>(snapshot.rows.size()));
    float below = screen.bottom - itemScreenFrame.bottom - 2 * border - 1;
    float above = itemScreenFrame.top - screen.top - 2 * border - 1;
    // Goes up only when one column does not fit below and there is more room above.
    bool downwards = below >= count * rowHeight || below >= above;
    float room = std::max(rowHeight, downwards ? below : above);
    int32 fit = std::max<int32>(1, int32(room / rowHeight));
    // Both divisions round up. With 23 rows and room for 10, this gives 32 / 10 = 3 columns and
    // then 25 / 3 = 8 rows in each, filled as 8, 8 and 7.
    int32 columns = (count + fit - 1) / fit;
    int32 rowsPerColumn = (count + columns - 1) / columns;

    float width = columns * columnWidth;
    float height = rowsPerColumn * rowHeight;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A menu wider than the screen therefore starts at the left edge.
    float left = std::clamp(itemScreenFrame.left, screen.left + border,
                            std::max(screen.left + border, screen.right - border - width + 1));
    // Leaves one pixel for the border. Below an item ending at 20 the content starts at 22; above
    // an item starting at 500, a height of 170 puts it at 329 to 498.
    float top = downwards ? itemScreenFrame.bottom + 1 + border : itemScreenFrame.top - border - height;
    BRect frame(left, top, left + width - 1, top + height - 1);

    auto* window = new MenuWindow(frame, snapshot, std::move(link));
    auto* items = new MenuItemsView(window->Bounds(), snapshot, rowsPerColumn, columnWidth, rowHeight);
    window->AddChild(items);
    // The keys are handled by this view and not by the rows, so it needs the focus.
    items->MakeFocus(true);
    window->Show();
    // Keys must come here while the menu is open, and a click anywhere else
    // takes the activation away again, which closes the menu.
    window->Activate(true);
    return window;
}
