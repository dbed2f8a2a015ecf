#include "engine/ListGetView.h"

#include <algorithm>

#include "engine/ListRegistry.h"
#include "engine/PanelEngine.h"
#include "engine/SubscriberItem.h"
#include "platform/interface/Box.h"
#include "platform/interface/Button.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/TextView.h"
#include "platform/interface/Window.h"

namespace {

// Private messages of the lists. A row dropped on a list of another window is
// removed by its own list, on its own window's thread.
enum : uint32 {
    kRemoveRowMessage = make_type_code('R', 'o', 'w', 'R'),
    kReleaseRowsMessage = make_type_code('R', 'o', 'w', 'F'),
};
#define VX_RETIRED_FIELD "Retired"

// The top-left corner of every settings window.
constexpr BPoint kSettingsCorner(200, 200);

// Puts a plug-in's settings view into a window of its own, which has no close
// box: the plug-in closes it.
void open_settings_window(BView* view, const char* title) {
    BRect frame = view->Bounds();
    frame.OffsetTo(kSettingsCorner);
    BWindow* window = new BWindow(frame, title, B_TITLED_WINDOW, B_NOT_CLOSABLE, B_CURRENT_WORKSPACE);
    window->AddChild(view);
    window->Show();
}

BButton* find_button(BView* box, const char* name) {
    return dynamic_cast<BButton*>(box->FindView(name));
}

} // namespace

ListGetView::ListGetView(BRect frame, const char* name, int32 chain, bool active)
    : BListView(frame, name, B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
      fChain(chain), fActive(active) {
    std::fill(std::begin(fScreenItems), std::end(fScreenItems), nullptr);
    list_registry::AddList(this);
    if (fActive) {
        PanelEngine engine;
        if (engine) {
            engine->PseudoAddHandler(this);
            fEngine = engine.Get();
        }
    }
}

ListGetView::~ListGetView() {
    if (fEngine) {
        PanelEngine engine(fEngine);
        if (engine)
            engine->PseudoRemoveHandler(this);
    }
    // From here no other window trusts a pointer to this list or its rows.
    list_registry::RemoveList(this);

    std::unordered_set<SubscriberItem*> rows = fDragged;
    for (int32 i = 0; i < CountItems(); i++)
        rows.insert(static_cast<SubscriberItem*>(ItemAt(i)));
    for (const RetiredRow& retired : fRetired)
        rows.insert(retired.row);
    // A window closing detaches its views before deleting them, and its buttons
    // go with it; only a list deleted on its own leaves armed buttons behind.
    if (Window())
        DisarmButtons(rows);
    MakeEmpty();
    for (SubscriberItem* row : rows)
        delete row;
}

void ListGetView::AppendRow(plugin_descriptor* descriptor, int32 chain, int32 position) {
    SubscriberItem* row = new SubscriberItem(descriptor, chain, position);
    list_registry::AddRow(this, row);
    AddItem(row);
}

void ListGetView::Refill() {
    RetireRows();
    PanelEngine engine;
    if (!engine)
        return;
    const int32 count = engine->GetSubscriberCount(fChain);
    for (int32 position = 0; position < count; position++) {
        plugin_descriptor* descriptor = engine->GetSubscriber(fChain, position);
        if (!descriptor)
            break;
        AppendRow(descriptor, fChain, position);
    }
}

// A button's message, or a message already queued for this window, may still
// point at a row taken out here. Such messages are refused from now on (the row
// is no longer shown), and the buttons are disarmed; the rows are freed only
// when a message posted behind everything queued so far comes back, so that
// no new row can take an address that such a message names.
void ListGetView::RetireRows() {
    std::unordered_set<SubscriberItem*> rows;
    for (int32 i = 0; i < CountItems(); i++)
        rows.insert(static_cast<SubscriberItem*>(ItemAt(i)));
    MakeEmpty();
    if (rows.empty())
        return;
    DisarmButtons(rows);
    for (SubscriberItem* row : rows) {
        list_registry::RemoveRow(this, row);
        fRetired.push_back({fRetiredCount++, row});
    }
    if (BLooper* looper = Looper()) {
        BMessage release(kReleaseRowsMessage);
        release.AddInt64(VX_RETIRED_FIELD, fRetiredCount);
        looper->PostMessage(&release, this);
    }
}

// The buttons this list may have armed are in the info box of its own page.
void ListGetView::DisarmButtons(const std::unordered_set<SubscriberItem*>& rows) {
    BView* box = nullptr;
    for (BView* view = Parent(); view && !box; view = view->Parent())
        box = view->FindView(VX_INFO_BOX_NAME);
    if (!box)
        return;
    for (const char* name : {VX_ABOUT_BUTTON_NAME, VX_CONFIGURE_BUTTON_NAME}) {
        BButton* button = find_button(box, name);
        void* row = nullptr;
        if (!button || !button->Message() || button->Message()->FindPointer(VX_PLUGIN_FIELD, &row) != B_OK)
            continue;
        if (rows.contains(static_cast<SubscriberItem*>(row))) {
            button->SetMessage(nullptr);
            button->SetEnabled(false);
        }
    }
}

void ListGetView::ReleaseRows(int64 retiredBefore) {
    while (!fRetired.empty() && fRetired.front().serial < retiredBefore) {
        SubscriberItem* row = fRetired.front().row;
        fRetired.pop_front();
        if (!fDragged.contains(row))
            delete row;
    }
}

SubscriberItem* ListGetView::RowOf(BMessage* message, const char* field) {
    void* pointer = nullptr;
    if (message->FindPointer(field, &pointer) != B_OK || !pointer)
        return nullptr;
    SubscriberItem* row = static_cast<SubscriberItem*>(pointer);
    return list_registry::Find(this, row, nullptr) ? row : nullptr;
}

void ListGetView::AttachedToWindow() {
    BListView::AttachedToWindow();
    list_registry::SetLooper(this, Window());
    if (fActive)
        Refill();
}

void ListGetView::DetachedFromWindow() {
    list_registry::SetLooper(this, nullptr);
    BListView::DetachedFromWindow();
}

void ListGetView::AllAttached() {
    BListView::AllAttached();
    for (BMenuItem* item : fScreenItems) {
        if (item)
            item->SetTarget(this, Window());
    }
}

void ListGetView::MessageReceived(BMessage* message) {
    BListView::MessageReceived(message);

    int32 screen = 0;
    if (message->FindInt32(VX_SCREEN_NUMBER_FIELD, &screen) == B_OK && screen != fChain) {
        fChain = screen;
        Refill();
    }

    switch (message->what) {
    case kConfigureMessage:
        OpenSettings(message);
        break;
    case kAboutMessage:
        if (SubscriberItem* row = RowOf(message, VX_PLUGIN_FIELD); row && row->fDescriptor->about)
            row->fDescriptor->about();
        break;
    case kChangeNotice:
        Refill();
        break;
    case kRemoveRowMessage:
        if (SubscriberItem* row = RowOf(message, VX_SUBSCRIBER_FIELD))
            Destroy(row);
        break;
    case kReleaseRowsMessage: {
        int64 retiredBefore = 0;
        if (message->FindInt64(VX_RETIRED_FIELD, &retiredBefore) == B_OK)
            ReleaseRows(retiredBefore);
        break;
    }
    default:
        if (message->WasDropped() && message->what == kSubscriberDragMessage && !message->IsSourceRemote())
            TakeDrop(message);
        break;
    }
}

// The row and the list named by the drop are read only while the registry
// vouches for them; a list in another window is asked to remove its own row.
void ListGetView::TakeDrop(BMessage* message) {
    void* row = nullptr;
    void* source = nullptr;
    if (message->FindPointer(VX_SUBSCRIBER_FIELD, &row) != B_OK ||
        message->FindPointer(VX_OTHER_VIEW_FIELD, &source) != B_OK || !row || !source || source == this)
        return;
    ListGetView* sourceList = static_cast<ListGetView*>(source);
    SubscriberItem* sourceRow = static_cast<SubscriberItem*>(row);
    list_registry::RowFacts facts;
    if (!list_registry::Find(sourceList, sourceRow, &facts))
        return;

    if (facts.position < 0) {
        SubscriberItem copy(facts.descriptor, facts.chain, facts.position);
        Create(&copy);
    } else if (facts.looper == Looper()) {
        sourceList->Destroy(sourceRow);
    } else {
        BMessage removal(kRemoveRowMessage);
        removal.AddPointer(VX_SUBSCRIBER_FIELD, sourceRow);
        list_registry::PostToList(sourceList, &removal);
    }
}

void ListGetView::Create(SubscriberItem* row) {
    PanelEngine engine;
    if (!engine)
        return;
    const int32 count = engine->GetSubscriberCount(fChain);
    if (!engine->AddSubscriber(row->fDescriptor, fChain, uint32(count)))
        return;
    if (plugin_descriptor* descriptor = engine->GetSubscriber(fChain, count))
        AppendRow(descriptor, fChain, count);
}

void ListGetView::Destroy(SubscriberItem* row) {
    {
        PanelEngine engine;
        if (engine)
            engine->RemoveSubscriber(row->fChain, uint32(row->fPosition));
    }
    Refill();
}

bool ListGetView::InitiateDrag(BPoint, int32 index, bool wasSelected) {
    if (!wasSelected)
        return false;
    SubscriberItem* row = static_cast<SubscriberItem*>(ItemAt(index));
    if (!row)
        return false;
    BMessage drag(kSubscriberDragMessage);
    drag.AddPointer(VX_SUBSCRIBER_FIELD, row);
    drag.AddPointer(VX_OTHER_VIEW_FIELD, this);
    fDragged.insert(row);
    DragMessage(&drag, ItemFrame(index), nullptr);
    return true;
}

void ListGetView::OpenSettings(BMessage* message) {
    SubscriberItem* row = RowOf(message, VX_PLUGIN_FIELD);
    if (!row)
        return;
    BView* view = nullptr;
    if (message->GetBool(VX_ACTIVE_FIELD, false)) {
        PanelEngine engine;
        if (engine)
            view = engine->GetConfigure(row->fChain, uint32(row->fPosition));
    } else if (row->fDescriptor->configure) {
        view = row->fDescriptor->configure(nullptr);
    }
    if (view)
        open_settings_window(view, row->fDescriptor->name);
}

void ListGetView::SelectionChanged() {
    BWindow* window = Window();
    BBox* box = window ? dynamic_cast<BBox*>(window->FindView(VX_INFO_BOX_NAME)) : nullptr;
    if (!box)
        return;
    BButton* about = find_button(box, VX_ABOUT_BUTTON_NAME);
    BButton* configure = find_button(box, VX_CONFIGURE_BUTTON_NAME);

    const int32 index = CurrentSelection(0);
    if (index < 0) {
        box->SetLabel(VX_INFO_BOX_NAME);
        if (about)
            about->SetEnabled(false);
        if (configure)
            configure->SetEnabled(false);
        return;
    }
    SubscriberItem* row = static_cast<SubscriberItem*>(ItemAt(index));
    if (!row || !row->fDescriptor)
        return;
    plugin_descriptor* descriptor = row->fDescriptor;
    box->SetLabel(descriptor->name);
    BTextView* text = dynamic_cast<BTextView*>(box->FindView(VX_INFO_TEXT_NAME));
    if (!descriptor->about_text)
        return;
    if (text)
        text->SetText(descriptor->about_text);

    if (about) {
        BMessage* message = new BMessage(kAboutMessage);
        message->AddPointer(VX_PLUGIN_FIELD, row);
        about->SetMessage(message);
        about->SetEnabled(descriptor->about != nullptr);
        about->SetTarget(this, window);
    }
    if (configure) {
        BMessage* message = new BMessage(kConfigureMessage);
        message->AddBool(VX_ACTIVE_FIELD, fActive);
        message->AddPointer(VX_PLUGIN_FIELD, row);
        configure->SetMessage(message);
        bool enabled = descriptor->configure != nullptr;
        if (fActive) {
            PanelEngine engine;
            enabled = engine && engine->HasConfigure(row->fChain, uint32(row->fPosition));
        }
        configure->SetEnabled(enabled);
        configure->SetTarget(this, window);
    }
}
