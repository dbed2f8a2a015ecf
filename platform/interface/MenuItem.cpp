/*
 * Keeps an item's label and state, tells the holding menu when they change, and posts the item's
 * message when it is invoked. An item with a submenu owns it and is its superitem, which lets
 * Invoke climb from a submenu in no window to a menu that is in one.
 */
#include "platform/interface/MenuItem.h"

#include "platform/interface/Menu.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr), fLabel(label != nullptr ? label : ""), fShortcut(shortcut),
      fModifiers(modifiers) {}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message) : BInvoker(message, nullptr), fSubmenu(submenu) {
    if (submenu != nullptr) {
        fLabel = submenu->Name();
        submenu->fSuperitem = this;
        // Needs fSuperitem set, because a menu labelled from its marked item may replace the name
        // copied above.
        submenu->UpdateSuperitemLabel();
    }
}

BMenuItem::~BMenuItem() {
    // Leaving the menu first keeps it from holding a pointer to a deleted item.
    if (fMenu != nullptr)
        fMenu->RemoveItem(this);
    delete fSubmenu;
}

void BMenuItem::SetLabel(const char* label) {
    fLabel = label != nullptr ? label : "";
    if (fMenu != nullptr)
        fMenu->ItemChanged();
}

void BMenuItem::SetEnabled(bool enabled) {
    fEnabled = enabled;
    if (fMenu != nullptr)
        fMenu->ItemChanged();
}

bool BMenuItem::IsEnabled() const {
    if (!fEnabled)
        return false;
    return fMenu == nullptr || fMenu->IsEnabled();
}

void BMenuItem::SetMarked(bool marked) {
    if (marked == fMarked)
        return;
    fMarked = marked;
    if (fMenu != nullptr)
        fMenu->ItemMarkChanged(this);
}

char BMenuItem::Shortcut(uint32* modifiers) const {
    if (modifiers != nullptr)
        *modifiers = fModifiers;
    return fShortcut;
}

status_t BMenuItem::Invoke(BMessage* message) {
    if (message == nullptr)
        message = Message();
    if (message == nullptr)
        return B_BAD_VALUE;
    // The fields go into a copy, or the item's own message would gather another set at each pick.
    BMessage copy(*message);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    copy.AddInt32("index", fMenu != nullptr ? fMenu->IndexOf(this) : -1);
    BWindow* window = nullptr;
    for (BMenu* menu = fMenu; menu != nullptr && window == nullptr; menu = menu->Supermenu())
        window = menu->Window();
    return PostToTarget(&copy, window);
}

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr) {
    // Names the base version because this class's own SetEnabled ignores the call.
    BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem() = default;

void BSeparatorItem::SetEnabled(bool) {}
