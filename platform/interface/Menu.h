// A list of menu items. A menu shown as a view of a window (a menu bar, the bar
// inside a menu field) lays its items out in a row or a column; clicking an
// item that has a submenu opens the submenu in a menu window of its own
// beside the item, clicking one without a submenu picks it. A submenu is
// never a view of any window: its menu window shows its items, and the pick
// comes back to the menu that opened it, in that menu's window thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/interface/MenuItem.h"
#include "platform/interface/View.h"

enum menu_layout : int32 {
    B_ITEMS_IN_ROW = 0,
    B_ITEMS_IN_COLUMN = 1,
    B_ITEMS_IN_MATRIX = 2,
};

struct MenuLink;
class MenuWindow;

// [locked] with the window of the menu bar or field that shows the menu (or
// the menu's maker while it is shown nowhere).
class BMenu : public BView {
public:
    // `title` is the menu's name and the label of the item that opens it.
    explicit BMenu(const char* title, menu_layout layout = B_ITEMS_IN_COLUMN);
    // Deletes the items (and with them their submenus); closes an open submenu.
    ~BMenu() override;

    // The menu owns added items. False for a null item, one already in a menu,
    // or a bad index.
    bool AddItem(BMenuItem* item);
    bool AddItem(BMenuItem* item, int32 index);
    // Adds an item that opens `submenu`.
    bool AddItem(BMenu* submenu);
    bool AddItem(BMenu* submenu, int32 index);
    bool AddSeparatorItem();
    // The item leaves the menu and belongs to the caller again.
    BMenuItem* RemoveItem(int32 index);
    bool RemoveItem(BMenuItem* item);

    BMenuItem* ItemAt(int32 index) const;
    BMenu* SubmenuAt(int32 index) const;
    int32 CountItems() const { return static_cast<int32>(fItems.size()); }
    int32 IndexOf(const BMenuItem* item) const;
    int32 IndexOf(const BMenu* submenu) const;
    // The first item with that label or command, here or in a submenu.
    BMenuItem* FindItem(const char* label) const;
    BMenuItem* FindItem(uint32 command) const;
    BMenuItem* FindMarked() const;
    int32 FindMarkedIndex() const;

    virtual void SetRadioMode(bool on);
    bool IsRadioMode() const { return fRadioMode; }
    // The item that opens this menu shows the marked item's label (the menu's
    // name while none is marked).
    virtual void SetLabelFromMarked(bool on);
    bool IsLabelFromMarked() const { return fLabelFromMarked; }
    status_t SetTargetForItems(BHandler* target);
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;

    BMenuItem* Superitem() const { return fSuperitem; }
    BMenu* Supermenu() const;
    menu_layout Layout() const { return fLayout; }

    // Picks `item` of this menu as a click in its menu window does: marks it in
    // radio mode, then invokes it. Disabled items and separators are ignored.
    void PickItem(BMenuItem* item);

    // Opens the submenu of item `index` in its menu window (nothing when the
    // item has none, or this menu is not in a window), or closes the open one.
    void OpenSubmenu(int32 index);
    void CloseSubmenu();
    // The menu window of the open submenu, null when none is open. For
    // automation, which looks for the item to click in that window.
    BWindow* OpenMenuWindow() const;
    int32 OpenItemIndex() const { return fOpenIndex; }

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void FrameResized(float width, float height) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    void GetPreferredSize(float* width, float* height) override;
    void MakeFocus(bool focus = true) override;

protected:
    // For menus shown as views from the start (menu bars).
    BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout);

    // Places the items (row or column) in the view and sets their frames.
    virtual void LayoutItems();
    // Draws one item of this menu as a view; `highlighted` while its submenu
    // is open or the keyboard is on it.
    virtual void DrawItem(BMenuItem* item, bool highlighted);
    // The background of the whole menu view.
    virtual void DrawBackground(BRect bounds);
    float ItemPadding() const { return fLayout == B_ITEMS_IN_ROW ? 8 : 6; }
    static void SetItemFrame(BMenuItem* item, BRect frame) { item->fFrame = frame; }

private:
    friend class BMenuItem;
    void ItemChanged();
    void ItemMarkChanged(BMenuItem* item);
    void UpdateSuperitemLabel();
    void PickFromWindow(const BMessage* message);
    bool CanPick(const BMenuItem* item) const;

    std::vector<BMenuItem*> fItems;
    BMenuItem* fSuperitem = nullptr;
    menu_layout fLayout;
    bool fRadioMode = false;
    bool fLabelFromMarked = false;
    bool fEnabled = true;
    int32 fKeyboardIndex = -1; // the item the keyboard is on while focused

    // The submenu open in a menu window.
    std::shared_ptr<MenuLink> fOpenLink;
    int32 fOpenIndex = -1;
    // The item a press landed on that closed its menu before reaching here.
    int32 fSwallowPressOn = -1;
};
