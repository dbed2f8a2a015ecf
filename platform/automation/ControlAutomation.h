// Automation for the interface kit's controls: each action finds where the
// control's parts are on the screen and acts through Automation's pointer and
// keys, as a person would; like every Automation call it waits for idle
// before it returns.
//
// [any thread that holds no window lock] Every call. B_BAD_VALUE when the
// control, row, tab or item does not exist or cannot be reached on the screen.
#pragma once

#include "platform/automation/Automation.h"

class BColorControl;
class BListView;
class BTabView;
class BTextControl;
class BView;

class ControlAutomation {
public:
    explicit ControlAutomation(Automation& automation) : fAutomation(automation) {}

    // Clicks row `index` of `list`. A row out of sight is reached with the
    // list's arrow keys from the nearest row in sight, as a user without a
    // scroll bar would.
    status_t SelectRow(BListView* list, int32 index);
    // The first row of `list` that is a BStringItem with this text.
    status_t SelectRow(BListView* list, const char* text);
    // Presses on row `index` (which must be in sight), moves to the middle of
    // `target` in a few steps and releases there.
    status_t DragRow(BListView* list, int32 index, BView* target);

    // Clicks the tab labelled `label`.
    status_t SelectTab(BTabView* tabs, const char* label);

    // Makes `control` show `color` (alpha is not picked): a click on the grid
    // cell when the palette holds the colour, else a click on each ramp and,
    // since a ramp pixel spans four levels, the r/g/b keys for the last steps.
    status_t PickColor(BColorControl* control, rgb_color color);

    // Opens the menu holding the item labelled `item` from `menu` (a menu bar
    // or menu field of `window`, found by name, else by label) and clicks the
    // item in the menu window.
    status_t PickMenuItem(BWindow* window, const char* menu, const char* item);

    // Clicks into the control's field, selects all its text (Command-A), types
    // `text` in its place and, with `enter`, presses Enter.
    status_t TypeInto(BTextControl* control, const char* text, bool enter = false);

private:
    // `rect` of `view` (view coordinates) on the screen, cut to what is
    // visible of the view; false when nothing is.
    bool ScreenRect(BView* view, BRect rect, BRect* screen);
    status_t ClickIn(BView* view, BRect rect);

    Automation& fAutomation;
};
