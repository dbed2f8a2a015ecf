// The script actions on the control panel and the settings windows: tabs,
// the screen pop-up, dragging rows between the lists, selecting rows and
// picking a colour. Each finds its target under the window's lock, lets go
// of the lock, and then acts through automation's pointer as a user would.

#include <functional>

#include "host/script_runner.h"
#include "platform/automation/Automation.h"
#include "platform/interface/ColorControl.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ListView.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/TabView.h"
#include "platform/interface/Window.h"

namespace vxplay {

namespace {

// The first view of the window's tree (depth first) that `match` takes.
BView* FindInTree(BView* view, const std::function<bool(BView*)>& match) {
    if (match(view))
        return view;
    for (int32 i = 0; i < view->CountChildren(); i++)
        if (BView* found = FindInTree(view->ChildAt(i), match))
            return found;
    return nullptr;
}

template <typename View> View* FindFirst(BWindow* window) {
    for (int32 i = 0; i < window->CountChildren(); i++) {
        BView* found =
            FindInTree(window->ChildAt(i), [](BView* view) { return dynamic_cast<View*>(view) != nullptr; });
        if (found != nullptr)
            return static_cast<View*>(found);
    }
    return nullptr;
}

BPoint Middle(BRect rect) {
    return BPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// The window locked for a scope; `locked` false when it went away.
class WindowLock {
public:
    explicit WindowLock(BWindow* window) : fWindow(window), fLocked(BLooper::LockLooper(window)) {}
    ~WindowLock() {
        if (fLocked)
            fWindow->Unlock();
    }
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;
    bool Locked() const { return fLocked; }
    void Unlock() {
        if (fLocked)
            fWindow->Unlock();
        fLocked = false;
    }

private:
    BWindow* fWindow;
    bool fLocked;
};

const char* const kWindowGone = "the window went away";

// Where a row of a list lies on the screen, read under the window's lock.
struct RowSpot {
    BPoint point;   // the row's middle, screen coordinates
    int32 rows = 0; // rows in the list
    std::string fault;
};

BListView* PanelList(BWindow* panel, const char* name) {
    return dynamic_cast<BListView*>(panel->FindView(name));
}

RowSpot FindRow(BWindow* panel, const char* listName, const std::function<int32(BListView*)>& pick) {
    RowSpot spot;
    WindowLock lock(panel);
    if (!lock.Locked())
        return {BPoint(), 0, kWindowGone};
    BListView* list = PanelList(panel, listName);
    if (list == nullptr)
        return {BPoint(), 0, std::string("the panel shows no '") + listName + "' list"};
    spot.rows = list->CountItems();
    int32 index = pick(list);
    if (index < 0 || index >= spot.rows) {
        spot.fault = std::string("the ") + listName + " list has no such row (it has " +
                     std::to_string(spot.rows) + ")";
        return spot;
    }
    BRect row = list->ItemFrame(index);
    if (!list->Bounds().Contains(Middle(row))) {
        spot.fault =
            std::string("row ") + std::to_string(index) + " of the " + listName + " list is out of sight";
        return spot;
    }
    spot.point = list->ConvertToScreen(Middle(row));
    return spot;
}

int32 RowCount(BWindow* panel, const char* listName) {
    WindowLock lock(panel);
    BListView* list = lock.Locked() ? PanelList(panel, listName) : nullptr;
    return list != nullptr ? list->CountItems() : -1;
}

} // namespace

std::string ScriptRunner::Tab(const std::string& name) {
    std::string error;
    BWindow* panel = Window(kPanelWindowTitle, &error);
    if (panel == nullptr)
        return error;
    BPoint where;
    {
        WindowLock lock(panel);
        if (!lock.Locked())
            return kWindowGone;
        BTabView* tabs = FindFirst<BTabView>(panel);
        if (tabs == nullptr)
            return "the panel has no tabs";
        int32 index = -1;
        for (int32 i = 0; i < tabs->CountTabs(); i++)
            if (tabs->TabAt(i)->Label() == name)
                index = i;
        if (index < 0)
            return "the panel has no tab '" + name + "'";
        where = tabs->ConvertToScreen(Middle(tabs->TabFrame(index)));
    }
    status_t status = fAutomation.Click(where);
    return status == B_OK ? "" : Failed(("clicking the tab '" + name + "'").c_str(), status);
}

std::string ScriptRunner::Screen(int64 number) {
    std::string error;
    BWindow* panel = Window(kPanelWindowTitle, &error);
    if (panel == nullptr)
        return error;
    const std::string label = "Screen " + std::to_string(number);
    // The menu bar's one item opens the pop-up of the 64 screens.
    BPoint where;
    {
        WindowLock lock(panel);
        if (!lock.Locked())
            return kWindowGone;
        BMenuBar* bar = FindFirst<BMenuBar>(panel);
        if (bar == nullptr || bar->CountItems() == 0 || bar->IsHidden())
            return "the panel shows no screen menu (is the Dependant tab in front?)";
        where = bar->ConvertToScreen(Middle(bar->ItemAt(0)->Frame()));
    }
    if (status_t status = fAutomation.Click(where); status != B_OK)
        return Failed("opening the screen menu", status);
    if (std::string fault = Settle(); !fault.empty())
        return fault;
    BWindow* menu = nullptr;
    {
        WindowLock lock(panel);
        BMenuBar* bar = lock.Locked() ? FindFirst<BMenuBar>(panel) : nullptr;
        menu = bar != nullptr ? bar->OpenMenuWindow() : nullptr;
    }
    if (menu == nullptr)
        return "the screen menu did not open";
    BView* item = fAutomation.FindViewByLabel(menu, label.c_str());
    if (item == nullptr)
        return "the screen menu has no '" + label + "'";
    if (status_t status = fAutomation.ClickView(item); status != B_OK)
        return Failed(("picking '" + label + "'").c_str(), status);
    if (std::string fault = Settle(); !fault.empty())
        return fault;
    WindowLock lock(panel);
    BMenuBar* bar = lock.Locked() ? FindFirst<BMenuBar>(panel) : nullptr;
    if (bar == nullptr || bar->CountItems() == 0 || bar->ItemAt(0)->Label() != label)
        return "the screen menu did not take '" + label + "'";
    return "";
}

std::string ScriptRunner::Add(const std::string& name) {
    std::string error;
    BWindow* panel = Window(kPanelWindowTitle, &error);
    if (panel == nullptr)
        return error;
    RowSpot row = FindRow(panel, "Available", [&](BListView* list) {
        for (int32 i = 0; i < list->CountItems(); i++) {
            auto* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
            if (item != nullptr && item->Text() == name)
                return i;
        }
        return -1;
    });
    if (!row.fault.empty())
        return row.rows > 0 || row.fault == kWindowGone ? row.fault
                                                        : "no plug-in '" + name + "' is available";
    int32 before = RowCount(panel, "Active");
    BView* active = fAutomation.FindView(panel, "Active");
    BPoint target;
    if (active == nullptr || fAutomation.ViewCenter(active, &target) != B_OK)
        return "the panel shows no Active list";
    // A drag starts only from a row that is already selected.
    if (status_t status = fAutomation.Click(row.point); status != B_OK)
        return Failed(("selecting '" + name + "'").c_str(), status);
    if (status_t status = fAutomation.Drag(row.point, target); status != B_OK)
        return Failed(("dragging '" + name + "' onto the Active list").c_str(), status);
    if (std::string fault = Settle(); !fault.empty())
        return fault;
    if (RowCount(panel, "Active") != before + 1)
        return "the Active list did not take '" + name + "'";
    return "";
}

std::string ScriptRunner::Remove(int64 index) {
    std::string error;
    BWindow* panel = Window(kPanelWindowTitle, &error);
    if (panel == nullptr)
        return error;
    RowSpot row = FindRow(panel, "Active", [&](BListView*) { return int32(index); });
    if (!row.fault.empty())
        return row.fault;
    BView* available = fAutomation.FindView(panel, "Available");
    BPoint target;
    if (available == nullptr || fAutomation.ViewCenter(available, &target) != B_OK)
        return "the panel shows no Available list";
    if (status_t status = fAutomation.Click(row.point); status != B_OK)
        return Failed("selecting the row", status);
    if (status_t status = fAutomation.Drag(row.point, target); status != B_OK)
        return Failed("dragging the row onto the Available list", status);
    if (std::string fault = Settle(); !fault.empty())
        return fault;
    if (RowCount(panel, "Active") != row.rows - 1)
        return "the row did not leave the Active list";
    return "";
}

std::string ScriptRunner::Select(const std::string& list, int64 index) {
    std::string error;
    BWindow* panel = Window(kPanelWindowTitle, &error);
    if (panel == nullptr)
        return error;
    const char* listName = list == "active" ? "Active" : "Available";
    RowSpot row = FindRow(panel, listName, [&](BListView*) { return int32(index); });
    if (!row.fault.empty())
        return row.fault;
    status_t status = fAutomation.Click(row.point);
    return status == B_OK ? "" : Failed("clicking the row", status);
}

std::string ScriptRunner::Color(uint32 rgba) {
    std::string error;
    BWindow* window = FrontWindow(&error);
    if (window == nullptr)
        return error;
    // Each ramp takes the level under the pointer; the point is placed on the
    // level itself, between pixel columns where it falls there.
    BPoint ramps[ColorControlGeometry::kChannels];
    {
        WindowLock lock(window);
        if (!lock.Locked())
            return kWindowGone;
        BColorControl* control = FindFirst<BColorControl>(window);
        if (control == nullptr)
            return std::string("the front window '") + window->Title() + "' has no colour control";
        const ColorControlGeometry& geometry = control->Geometry();
        for (int32 channel = 0; channel < ColorControlGeometry::kChannels; channel++) {
            uint8 level = uint8(rgba >> (24 - 8 * channel));
            BRect ramp = geometry.RampFrame(channel);
            float x = ramp.left + 1 + level * float(ColorControlGeometry::kRampWidth - 1) / 255.0f;
            ramps[channel] = control->ConvertToScreen(BPoint(x, (ramp.top + ramp.bottom) / 2));
        }
    }
    for (const BPoint& where : ramps) {
        if (status_t status = fAutomation.Click(where); status != B_OK)
            return Failed("clicking the colour ramps", status);
    }
    if (std::string fault = Settle(); !fault.empty())
        return fault;
    // The control has no way to set alpha by hand; only red, green and blue count.
    WindowLock lock(window);
    BColorControl* control = lock.Locked() ? FindFirst<BColorControl>(window) : nullptr;
    if (control == nullptr)
        return kWindowGone;
    uint32 value = uint32(control->Value());
    if ((value & 0xFFFFFF00u) != (rgba & 0xFFFFFF00u)) {
        char text[80];
        std::snprintf(text, sizeof text, "the colour control shows 0x%08X, not 0x%08X", value, rgba);
        return text;
    }
    return "";
}

} // namespace vxplay
