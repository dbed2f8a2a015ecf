// One entry of a menu: a label with a message, or a submenu.
#pragma once

#include <string>

#include "platform/interface/Invoker.h"
#include "platform/support/Rect.h"

class BMenu;

// [locked] with the window of the menu that holds it (the menu bar's or the
// menu field's window); an item in no menu belongs to whoever made it.
class BMenuItem : public BInvoker {
public:
    // Takes `message` (may be null). The shortcut and modifiers are kept for
    // callers that ask; no key invokes them.
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    // An item that opens `submenu` (owned by the item from now on); its label
    // is the submenu's name.
    explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
    ~BMenuItem() override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    // In a radio-mode menu, marking one item unmarks the others, and a menu
    // that takes its label from the marked item shows this item's label.
    virtual void SetMarked(bool marked);
    bool IsMarked() const { return fMarked; }
    char Shortcut(uint32* modifiers = nullptr) const;

    BMenu* Submenu() const { return fSubmenu; }
    // The menu that holds the item, or null.
    BMenu* Menu() const { return fMenu; }
    // Where the item lies in its menu's view (meaningful while the menu is
    // shown as a view: a menu bar's items).
    BRect Frame() const { return fFrame; }

    // Posts a copy of the message with int64 "when", pointer "source" (this
    // item) and int32 "index" (its place in the menu). Without a target it
    // goes to the window of the menu bar or field the item was picked from.
    status_t Invoke(BMessage* message = nullptr) override;

    // Whether the item is a line between groups (BSeparatorItem).
    virtual bool IsSeparator() const { return false; }

private:
    friend class BMenu;
    std::string fLabel;
    BMenu* fSubmenu = nullptr;
    BMenu* fMenu = nullptr;
    BRect fFrame;
    char fShortcut = 0;
    uint32 fModifiers = 0;
    bool fEnabled = true;
    bool fMarked = false;
};

// A line between groups of items; never picked.
class BSeparatorItem : public BMenuItem {
public:
    BSeparatorItem();
    ~BSeparatorItem() override;
    bool IsSeparator() const override { return true; }
    void SetEnabled(bool enabled) override;
};
