/*
 * Holds a menu's items, lays them out in a row or a column, paints them and picks them. The menu
 * deletes the items it still holds when it is destroyed. Each item points to its menu and a
 * submenu points to its superitem, which lets changes travel upwards: a mark can relabel the
 * superitem, and enabling or disabling a submenu refreshes the menu above. Adding or removing
 * items ends in ItemChanged, which recomputes the frames that drawing relies on. fOpenIndex is a
 * position in the item array, so it shifts when items are inserted or removed before it.
 */
#include "platform/interface/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/interface/ControlLook.h"
#include "platform/interface/MenuWindow.h"
#include "platform/interface/Window.h"

BMenu::BMenu(const char* title, menu_layout layout)
    : BView(BRect(0, 0, 10, 10), title, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW), fLayout(layout) {
    SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
}

BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout)
    : BView(frame, name, resizingMode, flags), fLayout(layout) {
    SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
}

BMenu::~BMenu() {
    CloseSubmenu();
    std::vector<BMenuItem*> items;
    // The list is emptied first and each item unlinked before its delete, so no half-destroyed
    // item can be reached through this menu.
    items.swap(fItems);
    for (BMenuItem* item : items) {
        item->fMenu = nullptr;
        delete item;
    }
}

bool BMenu::AddItem(BMenuItem* item) {
    return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index) {
    // An item that is already in a menu is refused, since two menus would both delete it.
    if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
        return false;
    item->fMenu = this;
    fItems.insert(fItems.begin() + index, item);
    // Keeps pointing at the same item: with item 2 open, an insertion at 1 makes it 3. A negative
    // index is left alone, as `index` is at least 0 here.
    if (fOpenIndex >= index)
        fOpenIndex++;
    // In radio mode a marked newcomer takes the mark from the others.
    if (item->IsMarked())
        ItemMarkChanged(item);
    ItemChanged();
    return true;
}

bool BMenu::AddItem(BMenu* submenu) {
    return AddItem(submenu, CountItems());
}

bool BMenu::AddItem(BMenu* submenu, int32 index) {
    if (submenu == nullptr)
        return false;
    auto* item = new BMenuItem(submenu);
    if (AddItem(item, index))
        return true;
    // The insertion failed, so item and submenu are unlinked in both directions before the item is
    // deleted. The submenu stays with the caller and holds no pointer to the dead item.
    item->fSubmenu = nullptr;
    submenu->fSuperitem = nullptr;
    delete item;
    return false;
}

bool BMenu::AddSeparatorItem() {
    return AddItem(new BSeparatorItem());
}

BMenuItem* BMenu::RemoveItem(int32 index) {
    BMenuItem* item = ItemAt(index);
    if (item == nullptr)
        return nullptr;
    // The submenu is closed while its item is still in the array at fOpenIndex.
    if (index == fOpenIndex)
        CloseSubmenu();
    else if (fOpenIndex > index)
        fOpenIndex--;
    fItems.erase(fItems.begin() + index);
    // From here on the item belongs to the caller, who may delete it or add it to another menu.
    item->fMenu = nullptr;
    // Keeps the index inside the shorter list: removing one of 4 items with index 3 leaves 2, and
    // removing the last item leaves -1.
    fKeyboardIndex = std::min(fKeyboardIndex, CountItems() - 1);
    if (item->IsMarked())
        UpdateSuperitemLabel();
    ItemChanged();
    return item;
}

bool BMenu::RemoveItem(BMenuItem* item) {
    return RemoveItem(IndexOf(item)) != nullptr;
}

BMenuItem* BMenu::ItemAt(int32 index) const {
    return index >= 0 && index < CountItems() ? fItems[index] : nullptr;
}

BMenu* BMenu::SubmenuAt(int32 index) const {
    BMenuItem* item = ItemAt(index);
    return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::IndexOf(const BMenuItem* item) const {
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : static_cast<int32>(it - fItems.begin());
}

int32 BMenu::IndexOf(const BMenu* submenu) const {
    for (int32 i = 0; i < CountItems(); i++) {
        if (submenu != nullptr && fItems[i]->Submenu() == submenu)
            return i;
    }
    return -1;
}

BMenuItem* BMenu::FindItem(const char* label) const {
    if (label == nullptr)
        return nullptr;
    for (BMenuItem* item : fItems) {
        if (std::strcmp(item->Label(), label) == 0 && !item->IsSeparator())
            return item;
        // Searches depth first: an item's submenu is searched before the item's next sibling, and
        // the first match wins.
        if (BMenuItem* found = item->Submenu() != nullptr ? item->Submenu()->FindItem(label) : nullptr)
            return found;
    }
    return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const {
    for (BMenuItem* item : fItems) {
        // Items without a message are passed over, so looking for command 0 does not find them.
        if (item->Message() != nullptr && item->Command() == command)
            return item;
        if (BMenuItem* found = item->Submenu() != nullptr ? item->Submenu()->FindItem(command) : nullptr)
            return found;
    }
    return nullptr;
}

BMenuItem* BMenu::FindMarked() const {
    return ItemAt(FindMarkedIndex());
}

int32 BMenu::FindMarkedIndex() const {
    for (int32 i = 0; i < CountItems(); i++) {
        if (fItems[i]->IsMarked())
            return i;
    }
    return -1;
}

void BMenu::SetRadioMode(bool on) {
    fRadioMode = on;
    if (on) {
        // Turning radio mode on with several marks keeps the first one and clears the others.
        if (BMenuItem* marked = FindMarked())
            ItemMarkChanged(marked);
    }
}

void BMenu::SetLabelFromMarked(bool on) {
    fLabelFromMarked = on;
    UpdateSuperitemLabel();
}

status_t BMenu::SetTargetForItems(BHandler* target) {
    for (BMenuItem* item : fItems) {
        status_t status = item->SetTarget(target);
        // Stops at the first failure, leaving the earlier items with the new target. Submenus are
        // not descended into.
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

void BMenu::SetEnabled(bool enabled) {
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    if (!enabled)
        CloseSubmenu();
    // The menu above draws the superitem, so it is laid out and painted again as well.
    if (fSuperitem != nullptr && fSuperitem->Menu() != nullptr)
        fSuperitem->Menu()->ItemChanged();
    Invalidate();
}

bool BMenu::IsEnabled() const {
    // A submenu counts as disabled while its superitem is, even though its own flag stays true.
    return fEnabled && (fSuperitem == nullptr || fSuperitem->IsEnabled());
}

BMenu* BMenu::Supermenu() const {
    return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}

bool BMenu::CanPick(const BMenuItem* item) const {
    return item != nullptr && item->Menu() == this && item->IsEnabled() && !item->IsSeparator();
}

void BMenu::PickItem(BMenuItem* item) {
    // An item with a submenu is not invoked here, even when it is enabled.
    if (!CanPick(item) || item->Submenu() != nullptr)
        return;
    // Marked before Invoke, so the mark is already in place when the message goes out.
    if (fRadioMode)
        item->SetMarked(true);
    item->Invoke();
}

void BMenu::ItemChanged() {
    LayoutItems();
    Invalidate();
}

void BMenu::ItemMarkChanged(BMenuItem* item) {
    if (fRadioMode && item->IsMarked()) {
        for (BMenuItem* other : fItems) {
            if (other != item)
                other->fMarked = false;
        }
    }
    UpdateSuperitemLabel();
    Invalidate();
}

void BMenu::UpdateSuperitemLabel() {
    if (fSuperitem == nullptr || !fLabelFromMarked)
        return;
    BMenuItem* marked = FindMarked();
    // With no marked item the superitem falls back to this menu's own name.
    fSuperitem->SetLabel(marked != nullptr ? marked->Label() : Name());
}

void BMenu::LayoutItems() {
    font_height metrics;
    GetFontHeight(&metrics);
    float lineHeight = std::ceil(metrics.ascent + metrics.descent);
    BRect bounds = Bounds();
    float position = 0;
    for (BMenuItem* item : fItems) {
        if (fLayout == B_ITEMS_IN_ROW) {
            float width = std::ceil(StringWidth(item->Label()) + 2 * ItemPadding());
            // Edges are inclusive, so widths of 40 and 30 give 0 to 39 and 40 to 69, with no
            // overlap.
            item->fFrame = BRect(position, bounds.top, position + width - 1, bounds.bottom);
            position += width;
        } else {
            // A line height of 14 makes rows of 18: item, separator, item occupy 0 to 17, 18 to 23
            // and 24 to 41. GetPreferredSize repeats these numbers and has to change together with
            // them.
            float height = item->IsSeparator() ? 6 : lineHeight + 4;
            item->fFrame = BRect(bounds.left, position, bounds.right, position + height - 1);
            position += height;
        }
    }
}

void BMenu::GetPreferredSize(float* width, float* height) {
    font_height metrics;
    GetFontHeight(&metrics);
    float lineHeight = std::ceil(metrics.ascent + metrics.descent);
    float across = 0;
    float along = 0;
    for (BMenuItem* item : fItems) {
        float itemWidth = std::ceil(StringWidth(item->Label()) + 2 * ItemPadding());
        if (fLayout == B_ITEMS_IN_ROW) {
            along += itemWidth;
        } else {
            across = std::max(across, itemWidth);
            along += item->IsSeparator() ? 6 : lineHeight + 4;
        }
    }
    if (fLayout == B_ITEMS_IN_ROW) {
        if (width != nullptr)
            *width = std::max(0.0f, along - 1);
        // One less than the pixel count, like the other sizes here: a line height of 14 gives 17,
        // which covers the 18 pixels of a column row.
        if (height != nullptr)
            *height = lineHeight + 3;
    } else {
        // The column is as wide as its widest item. An empty menu would come to -1, so both sizes
        // stop at 0.
        if (width != nullptr)
            *width = std::max(0.0f, across - 1);
        if (height != nullptr)
            *height = std::max(0.0f, along - 1);
    }
}

void BMenu::DrawBackground(BRect bounds) {
    SetHighColor(ViewColor());
    FillRect(bounds);
}

void BMenu::DrawItem(BMenuItem* item, bool highlighted) {
    BRect frame = item->Frame();
    if (item->IsSeparator()) {
        float y = std::floor((frame.top + frame.bottom) / 2);
        SetHighColor(tint_color(ViewColor(), B_DARKEN_2_TINT));
        StrokeLine(BPoint(frame.left + 2, y), BPoint(frame.right - 2, y));
        return;
    }
    rgb_color background = ViewColor();
    // A disabled item under the pointer or the keyboard keeps the plain background; its text color
    // is then derived from that.
    if (highlighted && item->IsEnabled()) {
        background = ui_color(B_MENU_SELECTION_BACKGROUND_COLOR);
        SetHighColor(background);
        FillRect(frame);
    }
    rgb_color text = text_color_on(background);
    if (!item->IsEnabled())
        text = tint_color(background, B_DARKEN_3_TINT);
    SetHighColor(text);
    SetLowColor(background);
    // Only the left padding is taken off, so a long label may reach the right edge: a frame
    // Width() of 99 with padding 10 leaves 90 pixels.
    std::string label = truncate_to_width(this, item->Label(), frame.Width() + 1 - ItemPadding());
    DrawString(label.c_str(), BPoint(frame.left + ItemPadding(), centered_baseline(this, frame)));
}

void BMenu::Draw(BRect) {
    DrawBackground(Bounds());
    for (int32 i = 0; i < CountItems(); i++) {
        // The keyboard highlight needs both the focus and an active window, while the item with
        // the open submenu is highlighted regardless.
        bool keyboard = IsFocus() && i == fKeyboardIndex && Window() != nullptr && Window()->IsActive();
        DrawItem(fItems[i], i == fOpenIndex || keyboard);
    }
}

void BMenu::AttachedToWindow() {
    BView::AttachedToWindow();
    LayoutItems();
}

void BMenu::DetachedFromWindow() {
    // Closed before the base class detaches the view, while this menu is still in its window.
    CloseSubmenu();
    BView::DetachedFromWindow();
}

void BMenu::FrameResized(float width, float height) {
    BView::FrameResized(width, height);
    LayoutItems();
    Invalidate();
}

void BMenu::SetFont(const BFont* font, uint32 mask) {
    BView::SetFont(font, mask);
    // Text widths and line height come from the font, so the old frames no longer fit.
    LayoutItems();
    Invalidate();
}

void BMenu::MakeFocus(bool focus) {
    BView::MakeFocus(focus);
    // The first focus starts on item 0; a later one keeps the position the user had reached.
    if (focus && fKeyboardIndex < 0 && CountItems() > 0)
        fKeyboardIndex = 0;
    Invalidate();
}
