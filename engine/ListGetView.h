// ListGetView: one list of the control panel. An Available list shows every
// visual plug-in the engine loaded; an Active list shows one chain of the
// engine, rebuilt from the engine each time its page is shown, on every 'UPDT'
// and when it is switched to another chain. Dragging an Available row onto an
// Active list adds the plug-in at the end of that list's chain; dragging an
// Active row onto any other list removes the entry. Selecting a row fills the
// page's "Plugin Info" box and arms its "About..." and "Configure..." buttons,
// whose messages come back here.
//
// Apart from the constructor, everything runs on the panel window's thread with
// the window locked.
#pragma once

#include <deque>
#include <unordered_set>

#include "engine/FFTVisual.h"
#include "platform/interface/ListView.h"

class BMenuItem;
class SubscriberItem;

// Messages of the panel.
enum : uint32 {
    kAboutMessage = make_type_code('A', 'B', 'O', 'T'),
    kConfigureMessage = make_type_code('C', 'O', 'N', 'F'),
    kSubscriberDragMessage = make_type_code('S', 'u', 'b', 'S'),
};
// Fields: int32 of the screen items, pointer to a row, bool of 'CONF', pointer
// to the list a row is dragged from.
#define VX_SCREEN_NUMBER_FIELD "Screen Number"
#define VX_PLUGIN_FIELD "Plugin"
#define VX_ACTIVE_FIELD "Active"
#define VX_SUBSCRIBER_FIELD "Subscriber"
#define VX_OTHER_VIEW_FIELD "Other View"

// The names by which a list finds its page's info box and the box's children.
#define VX_INFO_BOX_NAME "Plugin Info"
#define VX_INFO_TEXT_NAME "Box View"
#define VX_ABOUT_BUTTON_NAME "About"
#define VX_CONFIGURE_BUTTON_NAME "Configure"

class ListGetView : public BListView {
public:
    // [host thread, while the panel is built] A single-selection list showing
    // (if `active`) chain `chain`: 0 to 63 a cell chain, -1 the separate chain.
    // An active list registers itself with the engine for 'UPDT' at once.
    ListGetView(BRect frame, const char* name, int32 chain, bool active);
    // Unregisters from the engine it registered with, so that no notice is
    // posted to it any more, and frees its rows.
    ~ListGetView() override;

    // "Screen Number" switches the list; 'CONF', 'ABOT', 'UPDT' and drops of
    // 'SubS'. Everything goes to the base list view first.
    void MessageReceived(BMessage* message) override;
    // An active list is refilled from the engine every time it is attached.
    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    // Makes this list the target of its screen items.
    void AllAttached() override;
    // Fills the info box of the window for the selected row.
    void SelectionChanged() override;
    // A drag starts only from a row that was already selected.
    bool InitiateDrag(BPoint where, int32 index, bool wasSelected) override;

    // On the list a row was dropped on: adds the row's plug-in at the end of
    // this list's chain and appends one row for it.
    void Create(SubscriberItem* row);
    // On the list a row was dragged from: removes the row's entry from its
    // chain, then refills this list.
    void Destroy(SubscriberItem* row);

    // [host thread while the panel is built, or window thread] Appends a row
    // that this list owns from now on.
    void AppendRow(plugin_descriptor* descriptor, int32 chain, int32 position);

    int32 fChain;
    bool fActive;
    // Not owned: the screen pop-up owns its items. Null but on the
    // "Dependant" page's Active list.
    BMenuItem* fScreenItems[kCellCount];

private:
    void Refill();
    // Takes every row out; they are freed once no message queued so far, and no
    // drag in progress, can still point at them.
    void RetireRows();
    void DisarmButtons(const std::unordered_set<SubscriberItem*>& rows);
    void ReleaseRows(int64 retiredBefore);
    // The row a message points at under `field`, if this list still shows it.
    SubscriberItem* RowOf(BMessage* message, const char* field);
    void TakeDrop(BMessage* message);
    void OpenSettings(BMessage* message);

    struct RetiredRow {
        int64 serial;
        SubscriberItem* row;
    };
    FFTVisual* fEngine = nullptr; // the engine this list registered with
    std::deque<RetiredRow> fRetired;
    int64 fRetiredCount = 0;
    // Rows a drag began from stay allocated until the list goes: the drag
    // message may still be dropped anywhere, and no new row may take the
    // address it names meanwhile.
    std::unordered_set<SubscriberItem*> fDragged;
};
