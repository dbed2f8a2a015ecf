// The lists of every open control panel, the window each one is in and the
// rows each one shows. A drop, and the buttons' messages, name a row (and a
// drop its source list) by address only; the list that receives one asks here
// whether the row is still shown in that list before it reads the row, and
// hands a removal to the source's own window instead of touching another
// window's views. A row that a refill took out no longer counts: its entry may
// have moved in its chain meanwhile.
//
// [any thread] Every function; each takes one short internal lock and never
// waits for a window.
#pragma once

#include "interface/plugin_interface.h"
#include "platform/support/SupportDefs.h"

class BLooper;
class BMessage;
class ListGetView;
class SubscriberItem;

namespace list_registry {

// By the list itself: from construction to destruction (which forgets its rows
// too), and the window it is attached to (null while it is in none).
void AddList(ListGetView* list);
void RemoveList(ListGetView* list);
void SetLooper(ListGetView* list, BLooper* looper);

// By the list that shows the row: from when it is shown until a refill takes
// it out, or the list goes.
void AddRow(ListGetView* list, SubscriberItem* row);
void RemoveRow(ListGetView* list, SubscriberItem* row);

// What a drop needs of a row, copied while its list vouches for it.
struct RowFacts {
    plugin_descriptor* descriptor = nullptr;
    int32 chain = -1;
    int32 position = -1;
    BLooper* looper = nullptr; // the list's window, null while it is in none
};

// True when `list` exists and shows `row`; then fills `facts` (when given). The
// row may be taken out and freed by its own window right after: use the copy.
bool Find(ListGetView* list, SubscriberItem* row, RowFacts* facts);

// Posts `message` to `list` in its own window. False when the list is gone, in
// no window, or the window refuses it.
bool PostToList(ListGetView* list, BMessage* message);

} // namespace list_registry
