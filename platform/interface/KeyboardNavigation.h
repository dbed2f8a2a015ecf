// Keyboard navigation between the views of a window: Tab moves the focus to
// the next view flagged B_NAVIGABLE, Shift-Tab to the previous one. [locked]
#pragma once

#include "platform/interface/View.h"

// The modifier keys of the message being handled (the key or mouse message the
// window is dispatching), 0 when there is none.
uint32 current_modifiers(const BView* view);

// Moves the focus from `from` to the next navigable view of its window in tree
// order (backwards while Shift is held), wrapping around; hidden views and
// disabled controls are skipped. True when the focus moved.
bool navigate_focus(BView* from);
