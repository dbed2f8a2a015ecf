/*
 * Shows one page at a time under a row of tabs: a container below the row holds the selected tab's
 * page, and the other pages stay detached with their tabs. Clicks, arrow keys, AddTab and
 * RemoveTab change the selection through Select, which swaps the pages; fSelection is -1 when no
 * tab is selected. A detached page misses the container's resizes, so each entry keeps the
 * container size its page was last fitted to, and Select makes up the difference before attaching
 * it.
 */
#include "platform/interface/TabView.h"

#include <algorithm>
#include <cmath>

#include "platform/interface/ControlLook.h"
#include "platform/interface/KeyboardNavigation.h"
#include "platform/interface/Window.h"

namespace {

constexpr float kFirstTabLeft = 6;
constexpr float kTabPadding = 12; // left and right of the label
constexpr float kUsualMinWidth = 60;
constexpr float kBorder = 2; // the content frame around the container

// Where a view's frame goes when its parent grows by (dx, dy), as its
// resizing mode says.
BRect follow_parent(BRect frame, uint32 mode, float dx, float dy) {
    // The mode holds four bits per edge: left, top, right, bottom from the high end. An edge tied
    // to the far side moves by the whole growth, a centred one by half, others stay. With dx 40, a
    // page tied left and right keeps its left edge and gains 40 on the right; one centred on both
    // edges moves 20.
    auto shift = [](uint32 nibble, float delta, uint32 far) {
        return nibble == far ? delta : nibble == _VIEW_CENTER_ ? std::round(delta / 2) : 0.0f;
    };
    frame.left += shift((mode >> 12) & 0xf, dx, _VIEW_RIGHT_);
    frame.top += shift((mode >> 8) & 0xf, dy, _VIEW_BOTTOM_);
    frame.right += shift((mode >> 4) & 0xf, dx, _VIEW_RIGHT_);
    frame.bottom += shift(mode & 0xf, dy, _VIEW_BOTTOM_);
    return frame;
}

} // namespace

BTab::BTab(BView* contents) : fView(contents) {}

BTab::~BTab() {
    // An attached page belongs to its parent, so the tab deletes only a page that is in no view
    // and no window.
    if (fView != nullptr && fView->Parent() == nullptr && fView->Window() == nullptr)
        delete fView;
}

const char* BTab::Label() const {
    // Without a label of its own the tab shows its page's name; with neither, the empty string.
    if (!fLabel.empty() || fView == nullptr)
        return fLabel.c_str();
    return fView->Name();
}

void BTab::SetLabel(const char* label) {
    fLabel = label != nullptr ? label : "";
}

void BTab::SetEnabled(bool enabled) {
    fEnabled = enabled;
}

void BTab::SetView(BView* contents) {
    // Passing the current page again must not reach the delete below.
    if (contents == fView)
        return;
    if (fView != nullptr) {
        // The old page is detached first, so that no parent keeps a pointer to it, and then
        // destroyed: callers must not use it afterwards.
        fView->RemoveSelf();
        delete fView;
    }
    fView = contents;
}

void BTab::Select(BView* owner) {
    fSelected = true;
    // The parent check keeps a page that is already in place from being added twice.
    if (fView != nullptr && owner != nullptr && fView->Parent() != owner)
        owner->AddChild(fView);
}

void BTab::Deselect() {
    fSelected = false;
    // Detaching does not delete: the page is the tab's again and can be shown later.
    if (fView != nullptr)
        fView->RemoveSelf();
}

void BTab::DrawTab(BView* owner, BRect frame, tab_position position, bool) {
    rgb_color base = owner->ViewColor();
    rgb_color light = tint_color(base, B_LIGHTEN_MAX_TINT);
    rgb_color shadow = tint_color(base, B_DARKEN_2_TINT);
    rgb_color dark = tint_color(base, B_DARKEN_4_TINT);
    bool front = position == B_TAB_FRONT;
    // The front tab fills its whole frame and so paints over the border line at its bottom. The
    // others start 2 pixels lower and stop 1 pixel short, which leaves that line visible.
    BRect face = front ? frame : BRect(frame.left, frame.top + 2, frame.right, frame.bottom - 1);
    owner->SetHighColor(front ? base : tint_color(base, B_DARKEN_1_TINT));
    owner->FillRect(BRect(face.left + 1, face.top + 1, face.right - 1, face.bottom));
    owner->SetHighColor(light);
    owner->StrokeLine(BPoint(face.left, face.bottom), BPoint(face.left, face.top + 1));
    owner->StrokeLine(BPoint(face.left + 1, face.top), BPoint(face.right - 1, face.top));
    owner->SetHighColor(shadow);
    owner->StrokeLine(BPoint(face.right - 1, face.top + 1), BPoint(face.right - 1, face.bottom));
    owner->SetHighColor(dark);
    owner->StrokeLine(BPoint(face.right, face.top + 1), BPoint(face.right, face.bottom));

    // The text may use the tab's width less 4 pixels on each side; longer labels are cut.
    std::string text = truncate_to_width(owner, Label(), frame.Width() - 2 * 4);
    float x = std::floor(frame.left + (frame.Width() + 1 - owner->StringWidth(text.c_str())) / 2);
    rgb_color color = text_color_on(base);
    if (!fEnabled)
        color = tint_color(base, B_DARKEN_3_TINT);
    owner->SetHighColor(color);
    owner->SetLowColor(base);
    owner->DrawString(text.c_str(), BPoint(x, centered_baseline(owner, face)));
}

BTabView::BTabView(BRect frame, const char* name, button_width width, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fTabWidth(width) {
    // The base version is named because this class's own also colours the container, which is not
    // made yet.
    BView::SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
    fContainer = new BView(ContainerFrame(), "_container_", B_FOLLOW_ALL, B_FRAME_EVENTS);
    fContainer->SetViewColor(ViewColor());
    AddChild(fContainer);
}

BTabView::~BTabView() {
    // The selected page still has the container as parent here, so its tab leaves it to the view
    // tree; detached pages go with their tabs.
    for (Entry& entry : fTabs)
        delete entry.tab;
}

void BTabView::SetViewColor(rgb_color color) {
    BView::SetViewColor(color);
    SetLowColor(color);
    if (fContainer != nullptr)
        fContainer->SetViewColor(color);
}

float BTabView::TabHeight() const {
    font_height height;
    GetFontHeight(&height);
    return std::ceil(height.ascent + height.descent) + 8;
}

BRect BTabView::ContainerFrame() const {
    BRect bounds = Bounds();
    // The container starts one pixel below the border line at TabHeight(). The max calls keep its
    // right and bottom edges from passing its left and top when the tab view is very small.
    return BRect(bounds.left + kBorder, bounds.top + TabHeight() + 1,
                 std::max(bounds.left + kBorder, bounds.right - kBorder),
                 std::max(bounds.top + TabHeight() + 1, bounds.bottom - kBorder));
}

void BTabView::LayoutContainer() {
    BRect frame = ContainerFrame();
    fContainer->MoveTo(frame.LeftTop());
    fContainer->ResizeTo(frame.Width(), frame.Height());
}

BRect BTabView::TabFrame(int32 index) const {
    if (index < 0 || index >= CountTabs())
        return BRect();
    auto widthOf = [&](int32 i) {
        float label = StringWidth(fTabs[i].tab->Label()) + 2 * kTabPadding;
        switch (fTabWidth) {
        case B_WIDTH_FROM_LABEL:
            return std::ceil(label);
        case B_WIDTH_FIXED:
            return 100.0f;
        case B_WIDTH_FROM_WIDEST: {
            float widest = 0;
            for (int32 j = 0; j < CountTabs(); j++)
                widest = std::max(widest, StringWidth(fTabs[j].tab->Label()) + 2 * kTabPadding);
            return std::ceil(widest);
        }
        default:
            return std::ceil(std::max(label, kUsualMinWidth));
        }
    };
    float left = kFirstTabLeft;
    for (int32 i = 0; i < index; i++)
        left += widthOf(i);
    // Edges are inclusive. In the default case a label 30 wide needs 30 + 2 * 12 = 54 and is
    // raised to 60, so the first tab covers 6 to 65 and the next starts at 66.
    return BRect(left, 0, left + widthOf(index) - 1, TabHeight());
}

void BTabView::AddTab(BView* target, BTab* tab) {
    if (tab == nullptr)
        tab = new BTab();
    // A null target keeps whatever page the tab already has.
    if (target != nullptr)
        tab->SetView(target);
    BRect container = fContainer->Bounds();
    // The page's current frame is taken as fitting the container's present size; later growth is
    // measured from here.
    fTabs.push_back({tab, container.Width(), container.Height()});
    // Select refuses a disabled tab, so the selection can stay at -1, and the next tab added is
    // tried in turn.
    if (fSelection < 0)
        Select(CountTabs() - 1);
    Invalidate();
}

BTab* BTabView::RemoveTab(int32 index) {
    if (index < 0 || index >= CountTabs())
        return nullptr;
    BTab* tab = fTabs[index].tab;
    if (index == fSelection) {
        // Detaching the page first means the returned tab, now the caller's, owns it again.
        tab->Deselect();
        // Cleared so that the Select below does not take the next tab, which slides into this
        // index, for the one already selected.
        fSelection = -1;
    }
    fTabs.erase(fTabs.begin() + index);
    // Later tabs move down one place: with 3 selected, removing 1 makes it 2.
    if (fSelection > index)
        fSelection--;
    // The tab that moved into the gap is chosen, or the last one: removing index 2 of three
    // selects 1.
    if (fSelection < 0 && CountTabs() > 0)
        Select(std::min(index, CountTabs() - 1));
    Invalidate();
    return tab;
}

BTab* BTabView::TabAt(int32 index) const {
    return index >= 0 && index < CountTabs() ? fTabs[index].tab : nullptr;
}

BView* BTabView::ViewForTab(int32 index) const {
    BTab* tab = TabAt(index);
    return tab != nullptr ? tab->View() : nullptr;
}

void BTabView::Select(int32 index) {
    BTab* tab = TabAt(index);
    if (tab == nullptr || index == fSelection || !tab->IsEnabled())
        return;
    BRect container = fContainer->Bounds();
    if (BTab* old = TabAt(fSelection)) {
        // Records the size the outgoing page was last laid out for. The selected entry's own
        // numbers may be out of date until this point, as the container resizes its page while
        // attached.
        fTabs[fSelection].width = container.Width();
        fTabs[fSelection].height = container.Height();
        old->Deselect();
    }
    fSelection = index;
    if (BView* page = tab->View()) {
        Entry& entry = fTabs[index];
        // A page left at container width 300 that returns at 340 gets dx 40, applied while it is
        // still detached so that it appears already fitted.
        float dx = container.Width() - entry.width;
        float dy = container.Height() - entry.height;
        if (dx != 0 || dy != 0) {
            BRect frame = follow_parent(page->Frame(), page->ResizingMode(), dx, dy);
            page->MoveTo(frame.LeftTop());
            page->ResizeTo(frame.Width(), frame.Height());
        }
    }
    tab->Select(fContainer);
    Invalidate();
}

void BTabView::SetTabWidth(button_width width) {
    fTabWidth = width;
    Invalidate();
}

void BTabView::DrawBorder() {
    BRect bounds = Bounds();
    BRect frame(bounds.left, TabHeight(), bounds.right, bounds.bottom);
    rgb_color base = ViewColor();
    SetHighColor(tint_color(base, B_LIGHTEN_MAX_TINT));
    StrokeLine(BPoint(frame.left, frame.bottom), BPoint(frame.left, frame.top));
    StrokeLine(BPoint(frame.left, frame.top), BPoint(frame.right, frame.top));
    SetHighColor(tint_color(base, B_DARKEN_2_TINT));
    StrokeLine(BPoint(frame.right - 1, frame.top + 1), BPoint(frame.right - 1, frame.bottom - 1));
    StrokeLine(BPoint(frame.left + 1, frame.bottom - 1), BPoint(frame.right - 1, frame.bottom - 1));
    SetHighColor(tint_color(base, B_DARKEN_4_TINT));
    StrokeLine(BPoint(frame.right, frame.top + 1), BPoint(frame.right, frame.bottom));
    StrokeLine(BPoint(frame.left + 1, frame.bottom), BPoint(frame.right, frame.bottom));
}

void BTabView::Draw(BRect) {
    // Order matters: border first, then the back tabs, and the selected tab last so that it covers
    // the border line beneath it.
    DrawBorder();
    for (int32 i = 0; i < CountTabs(); i++) {
        if (i != fSelection)
            fTabs[i].tab->DrawTab(this, TabFrame(i), i == 0 ? B_TAB_FIRST : B_TAB_ANY);
    }
    if (BTab* selected = TabAt(fSelection)) {
        BRect frame = TabFrame(fSelection);
        selected->DrawTab(this, frame, B_TAB_FRONT);
        if (IsFocus() && Window() != nullptr && Window()->IsActive()) {
            float width = StringWidth(selected->Label());
            // Same centring as the label in DrawTab, which puts the line under the text.
            float left = std::floor(frame.left + (frame.Width() + 1 - width) / 2);
            draw_focus_underline(this, left, left + width, frame.bottom - 3);
        }
    }
}

void BTabView::MouseDown(BPoint where) {
    for (int32 i = 0; i < CountTabs(); i++) {
        if (TabFrame(i).Contains(where)) {
            Select(i);
            return;
        }
    }
}

void BTabView::KeyDown(const char* bytes, int32 numBytes) {
    if (numBytes == 1) {
        switch (bytes[0]) {
        case B_LEFT_ARROW:
            if (fSelection > 0)
                Select(fSelection - 1);
            // Arrow keys are used up here even at either end of the row.
            return;
        case B_RIGHT_ARROW:
            if (fSelection + 1 < CountTabs())
                Select(fSelection + 1);
            return;
        case B_TAB:
            // When focus cannot move on, the key falls through to BView.
            if (navigate_focus(this))
                return;
            break;
        default:
            break;
        }
    }
    BView::KeyDown(bytes, numBytes);
}

void BTabView::MakeFocus(bool focus) {
    BView::MakeFocus(focus);
    // Focus shows only as the underline in the tab row, so the page area needs no redraw.
    Invalidate(BRect(0, 0, Bounds().right, TabHeight()));
}

void BTabView::WindowActivated(bool active) {
    BView::WindowActivated(active);
    // Draw shows the underline only in an active window, so a focused view must repaint when that
    // changes.
    if (IsFocus())
        Invalidate();
}

void BTabView::FrameResized(float width, float height) {
    BView::FrameResized(width, height);
    Invalidate();
}

void BTabView::SetFont(const BFont* font, uint32 mask) {
    BView::SetFont(font, mask);
    // The tab height follows the font, so the container has to move and resize with it.
    if (fContainer != nullptr)
        LayoutContainer();
    Invalidate();
}
