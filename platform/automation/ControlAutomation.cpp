/*
 * Turns a request on a control, such as a row, a tab, a colour or a menu item, into clicks and key
 * presses. The methods read the control's geometry with its window locked, copy it out and unlock
 * before they call fAutomation, which waits for idle and needs the window's thread free to handle
 * the input. Clicks on a part of a control go through ClickIn, which asks ScreenRect for the piece
 * in sight and hits its middle. SelectRow and PickColor may have to finish with keys, so they then
 * read the control again and answer B_ERROR on a mismatch.
 */
#include "platform/automation/ControlAutomation.h"

#include <cmath>
#include <cstring>

#include "platform/graphics/Palette.h"
#include "platform/interface/ColorControl.h"
#include "platform/interface/ListView.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/TabView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/Window.h"

namespace {

// Rounds down to a whole pixel, so 10 to 13 gives 11 and not 11.5.
BPoint middle(const BRect& r) {
    return BPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
}

// Runs `work` with `view`'s window locked; false when it has none.
template <typename Work> bool with_window_locked(BView* view, Work work) {
    // Without a window the work does not run: a result such as the index of -1 in SelectRow keeps
    // its starting value, and the check after it answers B_BAD_VALUE.
    BWindow* window = view != nullptr ? view->Window() : nullptr;
    if (window == nullptr || !BLooper::LockLooper(window))
        return false;
    work();
    window->Unlock();
    return true;
}

} // namespace

bool ControlAutomation::ScreenRect(BView* view, BRect rect, BRect* screen) {
    bool valid = false;
    with_window_locked(view, [&] {
        BRect visible = view->ConvertToScreen(rect & view->Bounds());
        // A parent may be smaller than the view, so the rectangle is cut by each ancestor in turn,
        // in screen coordinates: 0 to 200 inside a parent shown from 0 to 120 leaves 0 to 120.
        for (BView* parent = view->Parent(); parent != nullptr; parent = parent->Parent())
            visible = visible & parent->ConvertToScreen(parent->Bounds());
        visible = visible & view->Window()->Frame();
        valid = visible.IsValid() && !view->IsHidden();
        *screen = visible;
    });
    // When the lock fails *screen stays unwritten, so callers may read it only after true.
    return valid;
}

status_t ControlAutomation::ClickIn(BView* view, BRect rect) {
    BRect screen;
    if (!ScreenRect(view, rect, &screen))
        return B_BAD_VALUE;
    return fAutomation.Click(middle(screen));
}

status_t ControlAutomation::SelectRow(BListView* list, int32 index) {
    BRect frame, bounds;
    int32 count = 0;
    if (!with_window_locked(list,
                            [&] {
                                count = list->CountItems();
                                frame = list->ItemFrame(index);
                                bounds = list->Bounds();
                            }) ||
        index < 0 || index >= count)
        return B_BAD_VALUE;
    // Holds only when the whole row is in sight; a row cut by an edge takes the longer way below.
    if ((frame & bounds) == frame)
        return ClickIn(list, frame);

    // Out of sight: click the row in sight nearest to it, then walk there with
    // the arrow keys (the list scrolls along).
    int32 start = -1;
    BRect startFrame;
    with_window_locked(list, [&] {
        // Probes one pixel inside the edge nearest the wanted row, in list coordinates, which move
        // with the scrolling: with bounds from 100 to 199, a row at 40 probes y 101 and a row at
        // 300 probes y 198.
        start = list->IndexOf(BPoint(0, frame.top < bounds.top ? bounds.top + 1 : bounds.bottom - 1));
        startFrame = list->ItemFrame(start);
    });
    if (start < 0)
        return B_BAD_VALUE;
    if (status_t status = ClickIn(list, startFrame & bounds); status != B_OK)
        return status;
    const char key[2] = {char(index > start ? B_DOWN_ARROW : B_UP_ARROW), 0};
    // From row 12 to row 9 this sends three up arrows; when the clicked row is already the wanted
    // one, it sends none.
    for (int32 step = 0; step < std::abs(index - start); step++) {
        if (status_t status = fAutomation.KeyPress(key); status != B_OK)
            return status;
    }
    bool selected = false;
    with_window_locked(list, [&] { selected = list->CurrentSelection() == index; });
    return selected ? B_OK : B_ERROR;
}

status_t ControlAutomation::SelectRow(BListView* list, const char* text) {
    int32 index = -1;
    if (text == nullptr)
        return B_BAD_VALUE;
    // Stops at the first match and skips items that are not BStringItems. The lock is released
    // before the other SelectRow takes it again.
    with_window_locked(list, [&] {
        for (int32 i = 0; i < list->CountItems() && index < 0; i++) {
            auto* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
            if (item != nullptr && std::strcmp(item->Text(), text) == 0)
                index = i;
        }
    });
    return index >= 0 ? SelectRow(list, index) : B_BAD_VALUE;
}

status_t ControlAutomation::DragRow(BListView* list, int32 index, BView* target) {
    BRect frame;
    with_window_locked(list, [&] { frame = list->ItemFrame(index); });
    BRect from;
    BPoint to;
    // A row partly in sight can still be dragged by the middle of its visible part; one wholly out
    // of sight fails here, as the list is not scrolled.
    if (!frame.IsValid() || !ScreenRect(list, frame, &from) || fAutomation.ViewCenter(target, &to) != B_OK)
        return B_BAD_VALUE;
    return fAutomation.Drag(middle(from), to);
}

status_t ControlAutomation::SelectTab(BTabView* tabs, const char* label) {
    BRect frame;
    if (label == nullptr)
        return B_BAD_VALUE;
    with_window_locked(tabs, [&] {
        for (int32 i = 0; i < tabs->CountTabs(); i++) {
            if (std::strcmp(tabs->TabAt(i)->Label(), label) == 0)
                frame = tabs->TabFrame(i);
        }
    });
    return frame.IsValid() ? ClickIn(tabs, frame) : B_BAD_VALUE;
}

status_t ControlAutomation::PickColor(BColorControl* control, rgb_color color) {
    ColorControlGeometry geometry(32, 0);
    if (!with_window_locked(control, [&] { geometry = control->Geometry(); }))
        return B_BAD_VALUE;
    const rgb_color* palette = system_palette();
    for (int32 index = 0; index < ColorControlGeometry::kCells; index++) {
        if (palette[index].red == color.red && palette[index].green == color.green &&
            palette[index].blue == color.blue)
            return ClickIn(control, geometry.CellFrame(index));
    }
    const uint8 wanted[3] = {color.red, color.green, color.blue};
    // The wanted levels are three, in red, green, blue order, so the ramps must follow that order
    // and kChannels must not exceed 3.
    for (int32 channel = 0; channel < ColorControlGeometry::kChannels; channel++) {
        BRect ramp = geometry.RampFrame(channel);
        float x = geometry.RampX(channel, wanted[channel]);
        // A rectangle of no width puts the click on column x itself; its ends stay one pixel
        // inside the ramp.
        if (status_t status = ClickIn(control, BRect(x, ramp.top + 1, x, ramp.bottom - 1)); status != B_OK)
            return status;
    }
    // The keys for the levels a ramp pixel could not say exactly.
    rgb_color shown;
    with_window_locked(control, [&] { shown = control->ValueAsColor(); });
    const uint8 have[3] = {shown.red, shown.green, shown.blue};
    for (int32 channel = 0; channel < 3; channel++) {
        // Upper case with Shift raises a level, lower case lowers it: red wanted at 130 with 128
        // shown presses Shift-R twice, and 125 with 128 shown presses r three times.
        int32 delta = int32(wanted[channel]) - int32(have[channel]);
        const char key[2] = {"rgb"[channel], 0};
        const char upper[2] = {"RGB"[channel], 0};
        for (int32 step = 0; step < std::abs(delta); step++) {
            status_t status =
                delta > 0 ? fAutomation.KeyPress(upper, B_SHIFT_KEY) : fAutomation.KeyPress(key);
            if (status != B_OK)
                return status;
        }
    }
    with_window_locked(control, [&] { shown = control->ValueAsColor(); });
    return shown.red == color.red && shown.green == color.green && shown.blue == color.blue ? B_OK : B_ERROR;
}

status_t ControlAutomation::PickMenuItem(BWindow* window, const char* menu, const char* item) {
    if (window == nullptr || menu == nullptr || item == nullptr)
        return B_BAD_VALUE;
    BView* view = fAutomation.FindView(window, menu);
    if (view == nullptr)
        view = fAutomation.FindViewByLabel(window, menu);
    BMenu* bar = nullptr;
    BRect frame;
    with_window_locked(view, [&] {
        if (auto* field = dynamic_cast<BMenuField*>(view))
            bar = field->MenuBar();
        else
            bar = dynamic_cast<BMenu*>(view);
        // An entry with a submenu matches when the submenu holds the item, one without matches by
        // its own label. The first match ends the loop, because its frame is then valid.
        for (int32 i = 0; bar != nullptr && i < bar->CountItems() && !frame.IsValid(); i++) {
            BMenuItem* candidate = bar->ItemAt(i);
            BMenu* submenu = candidate->Submenu();
            if ((submenu != nullptr && submenu->FindItem(item) != nullptr) ||
                (submenu == nullptr && std::strcmp(candidate->Label(), item) == 0))
                frame = candidate->Frame();
        }
    });
    if (bar == nullptr || !frame.IsValid())
        return B_BAD_VALUE;
    if (status_t status = ClickIn(bar, frame); status != B_OK)
        return status;
    BWindow* menuWindow = nullptr;
    // Asked after the click, since the click is what opens the menu.
    with_window_locked(bar, [&] { menuWindow = bar->OpenMenuWindow(); });
    if (menuWindow == nullptr)
        return B_OK; // an item of the bar itself: the click picked it
    BView* row = fAutomation.FindViewByLabel(menuWindow, item);
    if (row == nullptr)
        return B_BAD_VALUE;
    return fAutomation.ClickView(row);
}

status_t ControlAutomation::TypeInto(BTextControl* control, const char* text, bool enter) {
    if (control == nullptr || text == nullptr)
        return B_BAD_VALUE;
    BView* field = nullptr;
    with_window_locked(control, [&] { field = control->TextView(); });
    if (field == nullptr)
        return B_BAD_VALUE;
    if (status_t status = fAutomation.ClickView(field); status != B_OK)
        return status;
    if (status_t status = fAutomation.KeyPress("a", B_COMMAND_KEY); status != B_OK)
        return status;
    if (*text != 0) {
        if (status_t status = fAutomation.KeyPress(text); status != B_OK)
            return status;
    } else if (status_t status = fAutomation.KeyPress("\x08"); status != B_OK) {
        // Typing an empty text would leave the selected text in place, so a backspace deletes it.
        return status;
    }
    return enter ? fAutomation.KeyPress("\n") : B_OK;
}
