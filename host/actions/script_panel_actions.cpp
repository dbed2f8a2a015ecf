// The script actions on the control panel and the settings windows: tabs,
// the screen pop-up, dragging rows between the lists, selecting rows and
// picking a colour. Each finds its control under the window's lock and acts
// through the controls' automation, as a user would, then checks that the
// panel took it.

#include <cstdio>
#include <functional>

#include "host/actions/script_runner.h"
#include "platform/automation/Automation.h"
#include "platform/automation/ControlAutomation.h"
#include "platform/interface/ColorControl.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ListView.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/TabView.h"
#include "platform/interface/Window.h"

namespace vxplay {

namespace {

const char* const kWindowGone = "the window went away";

// The first view of the tree under `view` (depth first) that `match` takes.
BView* FindInTree(BView* view, const std::function<bool(BView*)>& match) {
    // The view itself is tried before its children, so a parent that matches wins over anything
    // inside it.
    if (match(view))
        return view;
    for (int32 i = 0; i < view->CountChildren(); i++)
        if (BView* found = FindInTree(view->ChildAt(i), match))
            return found;
    return nullptr;
}

// [window locked] The window's first view of that class.
template <typename View> View* FindFirst(BWindow* window) {
    // The window's top-level views are searched in order, each with its whole tree. The
    // static_cast below is sound because the match already passed a dynamic_cast to the same
    // class.
    for (int32 i = 0; i < window->CountChildren(); i++) {
        BView* found =
            FindInTree(window->ChildAt(i), [](BView* view) { return dynamic_cast<View*>(view) != nullptr; });
        if (found != nullptr)
            return static_cast<View*>(found);
    }
    return nullptr;
}

// Runs `read` with `window` locked; false when the window went away.
bool WithLock(BWindow* window, const std::function<void()>& read) {
    // The wait is bounded, so a window that stays busy gives false as well. `read` does not run
    // then, and whatever it would have set keeps its initial value.
    if (BLooper::LockLooperWithTimeout(window, kWindowLockWait) != B_OK)
        return false;
    read();
    window->Unlock();
    return true;
}

// The panel's list of that name ("Available" or "Active") on the page in
// front, with its rows' texts.
struct ListState {
    // Null when the panel has no such list or could not be locked. The pointer is used after the
    // lock is released, to tell the automation which control to act on.
    BListView* list = nullptr;
    std::vector<std::string> rows;
};

ListState ReadList(BWindow* panel, const char* name) {
    ListState state;
    WithLock(panel, [&] {
        state.list = dynamic_cast<BListView*>(panel->FindView(name));
        for (int32 i = 0; state.list != nullptr && i < state.list->CountItems(); i++) {
            // An item that is not a BStringItem still adds an empty text, so that a position in
            // `rows` is also the item's index in the list.
            auto* item = dynamic_cast<BStringItem*>(state.list->ItemAt(i));
            state.rows.push_back(item != nullptr ? item->Text() : "");
        }
    });
    return state;
}

// For messages only: rows A and B read as "A, B", and an empty list as "none".
std::string Rows(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += (text.empty() ? "" : ", ") + row;
    return text.empty() ? "none" : text;
}

} // namespace

// Works in the order the other panel actions follow too: look up the control under the lock,
// release it, act through ControlAutomation, call Settle, then read the panel again to see whether
// it took the action.
std::string ScriptRunner::Tab(const std::string& name) {
    std::string error;
    BWindow* panel = Panel(error);
    if (panel == nullptr)
        return error;
    BTabView* tabs = nullptr;
    if (!WithLock(panel, [&] { tabs = FindFirst<BTabView>(panel); }))
        return kWindowGone;
    if (tabs == nullptr)
        return "the panel has no tabs";
    if (ControlAutomation(fAutomation).SelectTab(tabs, name.c_str()) != B_OK)
        return "the panel has no tab '" + name + "' in reach";
    if (std::string fault = Settle(); !fault.empty())
        return fault;
    bool selected = false;
    // The tab view is looked up again instead of reusing the earlier pointer. If the lock fails,
    // `selected` stays false and the tab is reported as not in front. A negative selection means
    // no tab, so it must not reach TabAt.
    WithLock(panel, [&] {
        BTabView* now = FindFirst<BTabView>(panel);
        selected = now != nullptr && now->Selection() >= 0 && now->TabAt(now->Selection())->Label() == name;
    });
    return selected ? "" : "the tab '" + name + "' did not come to the front";
}

std::string ScriptRunner::Screen(int64 number) {
    std::string error;
    BWindow* panel = Panel(error);
    if (panel == nullptr)
        return error;
    const std::string label = "Screen " + std::to_string(number);
    // The pop-up's bar is the Active box's label on the "Dependant" page.
    std::string bar;
    if (!WithLock(panel, [&] {
            // A hidden menu bar leaves `bar` empty just as a missing one does, and both end in the
            // message about the Dependant tab.
            BMenuBar* menu = FindFirst<BMenuBar>(panel);
            if (menu != nullptr && !menu->IsHidden())
                bar = menu->Name() ? menu->Name() : "";
        }))
        return kWindowGone;
    if (bar.empty())
        return "the panel shows no screen menu (the Dependant tab is not in front)";
    if (ControlAutomation(fAutomation).PickMenuItem(panel, bar.c_str(), label.c_str()) != B_OK)
        return "the screen menu has no '" + label + "' in reach";
    if (std::string fault = Settle(); !fault.empty())
        return fault;
    std::string shown;
    WithLock(panel, [&] {
        BMenuBar* menu = FindFirst<BMenuBar>(panel);
        // The bar's first item carries the current choice as its label, so after picking screen 2
        // it must read "Screen 2".
        if (menu != nullptr && menu->CountItems() > 0)
            shown = menu->ItemAt(0)->Label();
    });
    return shown == label ? "" : "the screen menu shows '" + shown + "', not '" + label + "'";
}

std::string ScriptRunner::Add(const std::string& name) {
    std::string error;
    BWindow* panel = Panel(error);
    if (panel == nullptr)
        return error;
    // Both lists are read before the drag: Available gives the row to drag, and the rows of Active
    // are what the result is compared with.
    ListState available = ReadList(panel, "Available");
    ListState active = ReadList(panel, "Active");
    if (available.list == nullptr || active.list == nullptr)
        return "the panel shows no Available and Active lists";
    // The first row with exactly this text is taken when several share it.
    auto row = std::find(available.rows.begin(), available.rows.end(), name);
    if (row == available.rows.end())
        return "no plug-in '" + name + "' is available (there are: " + Rows(available.rows) + ")";
    int32 index = int32(row - available.rows.begin());
    ControlAutomation controls(fAutomation);
    // A drag starts only from a row that is already selected.
    if (controls.SelectRow(available.list, index) != B_OK)
        return "cannot select '" + name + "' in the Available list";
    if (controls.DragRow(available.list, index, active.list) != B_OK)
        return "cannot drag '" + name + "' onto the Active list";
    if (std::string fault = Settle(); !fault.empty())
        return fault;
    std::vector<std::string> after = ReadList(panel, "Active").rows;
    // The new row must be the last one and the only one added: A and B plus C must read A, B, C. A
    // row that landed higher up counts as a failure.
    if (after.size() != active.rows.size() + 1 || after.back() != name)
        return "the Active list did not take '" + name + "' (it shows: " + Rows(after) + ")";
    return "";
}

std::string ScriptRunner::Remove(int64 index) {
    std::string error;
    BWindow* panel = Panel(error);
    if (panel == nullptr)
        return error;
    // The Available list is needed only as the place to drop the row.
    ListState available = ReadList(panel, "Available");
    ListState active = ReadList(panel, "Active");
    if (available.list == nullptr || active.list == nullptr)
        return "the panel shows no Available and Active lists";
    // Rows count from 0, so a list of two rows refuses index 2.
    if (index >= int64(active.rows.size()))
        return "the Active list has no row " + std::to_string(index) + " (it shows: " + Rows(active.rows) +
               ")";
    ControlAutomation controls(fAutomation);
    if (controls.SelectRow(active.list, int32(index)) != B_OK)
        return "cannot select row " + std::to_string(index) + " of the Active list";
    if (controls.DragRow(active.list, int32(index), available.list) != B_OK)
        return "cannot drag the row onto the Available list";
    if (std::string fault = Settle(); !fault.empty())
        return fault;
    // Only the count is compared, not which row left: three rows must have become two.
    if (ReadList(panel, "Active").rows.size() != active.rows.size() - 1)
        return "the row did not leave the Active list";
    return "";
}

std::string ScriptRunner::Select(const std::string& list, int64 index) {
    std::string error;
    BWindow* panel = Panel(error);
    if (panel == nullptr)
        return error;
    // Only the exact word "active" means the Active list; any other word selects from Available.
    const char* name = list == "active" ? "Active" : "Available";
    ListState state = ReadList(panel, name);
    if (state.list == nullptr)
        return std::string("the panel shows no ") + name + " list";
    if (index >= int64(state.rows.size()))
        return std::string("the ") + name + " list has no row " + std::to_string(index) +
               " (it shows: " + Rows(state.rows) + ")";
    // Unlike the drags, nothing is read back here: the answer rests on SelectRow's status alone.
    if (ControlAutomation(fAutomation).SelectRow(state.list, int32(index)) != B_OK)
        return "cannot select row " + std::to_string(index) + " of the " + name + " list";
    return "";
}

// Acts on the front window rather than the panel, and takes the first colour control found there.
std::string ScriptRunner::Color(uint32 rgba) {
    std::string error;
    BWindow* window = FrontWindow(error);
    if (window == nullptr)
        return error;
    BColorControl* control = nullptr;
    std::string title;
    if (!WithLock(window, [&] {
            control = FindFirst<BColorControl>(window);
            title = window->Title();
        }))
        return kWindowGone;
    if (control == nullptr)
        return "the front window '" + title + "' has no colour control";
    // Red is in the top byte and alpha in the lowest: 0xFF8000FF gives red 255, green 128, blue 0
    // and alpha 255.
    rgb_color color = make_color(uint8(rgba >> 24), uint8(rgba >> 16), uint8(rgba >> 8), uint8(rgba));
    // The control offers no way to pick alpha; red, green and blue are what
    // the plug-ins draw with.
    if (ControlAutomation(fAutomation).PickColor(control, color) != B_OK) {
        // Read only to word the message; it stays 0 if the window can no longer be locked.
        uint32 shown = 0;
        WithLock(window, [&] { shown = uint32(control->Value()); });
        // Both values print as exactly eight digits, so the text is 51 characters long and fits.
        char text[96];
        std::snprintf(text, sizeof text, "the colour control shows 0x%08X, not 0x%08X", shown, rgba);
        return text;
    }
    return "";
}

} // namespace vxplay
