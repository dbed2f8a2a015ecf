// Opening a menu's submenus in menu windows, and the picks coming back.
#include <mutex>

#include "platform/interface/KeyboardNavigation.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuWindow.h"
#include "platform/interface/Window.h"

// Copies the submenu's rows into a snapshot and hands it to a new menu window, with a link for the
// way back. The window works on that copy alone, so items changed while it is open do not change
// what it shows.
void BMenu::OpenSubmenu(int32 index) {
    BMenu* submenu = SubmenuAt(index);
    if (submenu == nullptr || Window() == nullptr || !IsEnabled() || !ItemAt(index)->IsEnabled())
        return;
    CloseSubmenu();

    MenuSnapshot snapshot;
    snapshot.title = submenu->Name();
    submenu->GetFont(&snapshot.font);
    for (BMenuItem* item : submenu->fItems) {
        MenuRow row;
        row.label = item->Label();
        row.enabled = item->IsEnabled();
        row.marked = item->IsMarked();
        row.separator = item->IsSeparator();
        snapshot.rows.push_back(row);
    }
    snapshot.highlight = submenu->FindMarkedIndex();

    auto link = std::make_shared<MenuLink>();
    // The owner and its looper tell the link where to post; the window's thread never calls this
    // menu directly.
    link->ownerLooper = Window();
    link->owner = this;
    fOpenLink = link;
    fOpenIndex = index;
    open_menu_window(snapshot, ConvertToScreen(ItemAt(index)->Frame()), link);
    Invalidate();
}

void BMenu::CloseSubmenu() {
    if (!fOpenLink)
        return;
    // Disconnect must come before the reset: it needs the link to clear the owner and to ask the
    // window to quit. The window keeps its own share of the link until it is gone.
    fOpenLink->Disconnect();
    fOpenLink.reset();
    fOpenIndex = -1;
    Invalidate();
}

BWindow* BMenu::OpenMenuWindow() const {
    if (!fOpenLink)
        return nullptr;
    // The window's thread clears this pointer in its destructor, under the same lock.
    std::lock_guard guard(fOpenLink->lock);
    return fOpenLink->window;
}

void BMenu::PickFromWindow(const BMessage* message) {
    void* link = nullptr;
    if (message->FindPointer("link", &link) != B_OK || link != fOpenLink.get())
        return; // a report from a menu window closed before
    // The index is kept aside because the open state is cleared before the pick, so the menu
    // already counts as closed when the item's message goes out.
    int32 opened = fOpenIndex;
    fOpenLink.reset();
    fOpenIndex = -1;
    Invalidate();
    if (message->what != MENU_WINDOW_PICKED) {
        // The press that closed it may be on its way to this menu still.
        BPoint pressed;
        // If item 2 was open and the press lies in item 2's frame, fSwallowPressOn becomes 2 and
        // MouseDown does not open it again. Frames are in view coordinates and the press is in
        // screen coordinates, hence the conversion.
        BMenuItem* item = ItemAt(opened);
        if (item != nullptr && message->FindPoint("pressed at", &pressed) == B_OK &&
            ConvertToScreen(item->Frame()).Contains(pressed))
            fSwallowPressOn = opened;
        return;
    }
    BMenu* submenu = SubmenuAt(opened);
    // The submenu does the picking, so its own radio mode applies and not this menu's.
    if (submenu != nullptr)
        submenu->PickItem(submenu->ItemAt(message->GetInt32("index", -1)));
}

void BMenu::MessageReceived(BMessage* message) {
    if (message->what == MENU_WINDOW_PICKED || message->what == MENU_WINDOW_CLOSED) {
        PickFromWindow(message);
        return;
    }
    BView::MessageReceived(message);
}

void BMenu::MouseDown(BPoint where) {
    if (!IsEnabled())
        return;
    // Taken and cleared together, so it holds back one press at most, and a press on another item
    // opens that one as usual.
    int32 swallow = fSwallowPressOn;
    fSwallowPressOn = -1;
    for (int32 i = 0; i < CountItems(); i++) {
        BMenuItem* item = fItems[i];
        if (!item->Frame().Contains(where))
            continue;
        // The arrow keys go on from the clicked item.
        fKeyboardIndex = i;
        if (item->Submenu() != nullptr) {
            // A second click on the open item closes its menu. That press
            // also takes the activation from the menu window, whose report of
            // closing may come in before the press does: then the press has
            // done its work already.
            bool closedByThisPress = i == swallow;
            if (i == fOpenIndex)
                CloseSubmenu();
            else if (!closedByThisPress)
                OpenSubmenu(i);
        } else {
            CloseSubmenu();
            PickItem(item);
        }
        return;
    }
}

void BMenu::KeyDown(const char* bytes, int32 numBytes) {
    if (numBytes != 1 || !IsEnabled() || CountItems() == 0) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    bool row = fLayout == B_ITEMS_IN_ROW;
    int32 previous = row ? B_LEFT_ARROW : B_UP_ARROW;
    int32 next = row ? B_RIGHT_ARROW : B_DOWN_ARROW;
    int32 key = static_cast<uint8>(bytes[0]);
    if (key == previous || key == next) {
        int32 step = key == next ? 1 : -1;
        // Stops at the ends without wrapping. From -1 either arrow leads to item 0: -1 + 1 is 0,
        // and -1 - 1 = -2 is clamped to 0.
        fKeyboardIndex = std::clamp(fKeyboardIndex + step, 0, CountItems() - 1);
        Invalidate();
        return;
    }
    BMenuItem* item = ItemAt(fKeyboardIndex);
    // The down arrow opens a submenu only in a row; in a column it has already been used above to
    // move.
    if (item != nullptr && (key == B_ENTER || key == B_SPACE || (row && key == B_DOWN_ARROW))) {
        if (item->Submenu() != nullptr)
            OpenSubmenu(fKeyboardIndex);
        else
            PickItem(item);
        return;
    }
    if (key == B_TAB && navigate_focus(this))
        return;
    BView::KeyDown(bytes, numBytes);
}
