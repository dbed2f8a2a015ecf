// A menu that opens in a menu window: as the submenu of a menu bar or menu
// field item, or on its own with Go().
#pragma once

#include "platform/interface/Menu.h"

// [locked] As every menu, except Go().
class BPopUpMenu : public BMenu {
public:
    // Radio mode and the label from the marked item are on by default.
    explicit BPopUpMenu(const char* title, bool radioMode = true, bool labelFromMarked = true,
                        menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BPopUpMenu() override;

    // [a thread that holds no window lock, not a window's own thread] Shows the
    // menu with its left-top at `screenWhere` and waits until an item is
    // picked (answered: marked in radio mode, and invoked when
    // `deliverMessage`) or the menu is closed (null). The menu must stay
    // unchanged meanwhile. `openAnyway` and `async` are accepted; Go always
    // waits.
    BMenuItem* Go(BPoint screenWhere, bool deliverMessage = false, bool openAnyway = false,
                  bool async = false);
};
