/*
 * Runs a menu on its own: the calling thread copies the items into a snapshot, opens a menu window
 * for it, sleeps on the shared link until a result is reported, and applies the pick to the live
 * items.
 */
#include "platform/interface/PopUpMenu.h"

#include "platform/interface/MenuWindow.h"

BPopUpMenu::BPopUpMenu(const char* title, bool radioMode, bool labelFromMarked, menu_layout layout)
    : BMenu(title, layout) {
    SetRadioMode(radioMode);
    SetLabelFromMarked(labelFromMarked);
}

BPopUpMenu::~BPopUpMenu() = default;

BMenuItem* BPopUpMenu::Go(BPoint screenWhere, bool deliverMessage, bool, bool) {
    MenuSnapshot snapshot;
    snapshot.title = Name();
    GetFont(&snapshot.font);
    for (int32 i = 0; i < CountItems(); i++) {
        BMenuItem* item = ItemAt(i);
        snapshot.rows.push_back({item->Label(), item->IsEnabled(), item->IsMarked(), item->IsSeparator()});
    }
    snapshot.highlight = FindMarkedIndex();
    auto link = std::make_shared<MenuLink>();
    // The menu opens just below this rect, so a bottom edge at y - 1 puts its top at y.
    open_menu_window(snapshot, BRect(screenWhere.x, screenWhere.y - 1, screenWhere.x, screenWhere.y - 1),
                     link);
    int32 picked;
    {
        std::unique_lock held(link->lock);
        // Testing `finished` also covers a report made before the wait begins.
        link->done.wait(held, [&] { return link->finished; });
        picked = link->picked;
    }
    BMenuItem* item = ItemAt(picked);
    if (item == nullptr || !item->IsEnabled() || item->IsSeparator())
        return nullptr;
    if (IsRadioMode())
        item->SetMarked(true);
    if (deliverMessage)
        item->Invoke();
    return item;
}
