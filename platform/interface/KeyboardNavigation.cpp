/*
 * Moves the keyboard focus to the next view that can take it or, with Shift, to the previous one.
 * navigate_focus gathers the window's candidates afresh on each call, finds the starting view
 * among them and wraps around at both ends.
 */
#include "platform/interface/KeyboardNavigation.h"

#include <algorithm>
#include <vector>

#include "platform/interface/Control.h"
#include "platform/interface/Window.h"

namespace {

bool can_take_focus(BView* view) {
    if ((view->Flags() & B_NAVIGABLE) == 0 || view->IsHidden())
        return false;
    auto* control = dynamic_cast<BControl*>(view);
    return control == nullptr || control->IsEnabled();
}

// A parent comes before its children and siblings keep their order, which fixes the navigation
// order. A hidden view takes its whole subtree out, while a disabled control drops out alone.
void collect(BView* view, std::vector<BView*>* out) {
    if (view->IsHidden())
        return;
    if (can_take_focus(view))
        out->push_back(view);
    for (int32 i = 0; i < view->CountChildren(); i++)
        collect(view->ChildAt(i), out);
}

} // namespace

uint32 current_modifiers(const BView* view) {
    BWindow* window = view->Window();
    // The modifiers come from the message being handled, so outside of one Shift counts as not
    // held.
    if (window == nullptr || window->CurrentMessage() == nullptr)
        return 0;
    return static_cast<uint32>(window->CurrentMessage()->GetInt32("modifiers", 0));
}

bool navigate_focus(BView* from) {
    BWindow* window = from->Window();
    if (window == nullptr)
        return false;
    std::vector<BView*> views;
    for (int32 i = 0; i < window->CountChildren(); i++)
        collect(window->ChildAt(i), &views);
    if (views.empty())
        return false;
    // A view inside a navigable one (a text control's text) counts as its owner.
    BView* anchor = from;
    while (anchor != nullptr && std::find(views.begin(), views.end(), anchor) == views.end())
        anchor = anchor->Parent();
    int32 count = static_cast<int32>(views.size());
    int32 index =
        anchor != nullptr ? int32(std::find(views.begin(), views.end(), anchor) - views.begin()) : -1;
    bool backwards = (current_modifiers(from) & B_SHIFT_KEY) != 0;
    // Adding count - 1 steps back without going negative: with 4 views, 0 goes to (0 + 3) % 4 = 3.
    // Without an anchor it starts at the first view, or backwards at the last.
    int32 next = index < 0 ? (backwards ? count - 1 : 0) : (index + (backwards ? count - 1 : 1)) % count;
    // Holds only when the anchor is the sole candidate.
    if (views[next] == anchor)
        return false;
    views[next]->MakeFocus(true);
    return true;
}
