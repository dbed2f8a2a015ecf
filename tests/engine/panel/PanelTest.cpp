#include "tests/engine/panel/PanelTest.h"

#include <filesystem>

#include "platform/interface/Box.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/TabView.h"
#include "platform/server/AppServer.h"
#include "tests/support/Wait.h"

namespace fs = std::filesystem;

namespace {
constexpr BPoint kEngineCorner(620, 430);
}

void PanelTest::SetUp() {
    plugin_folder::Clear();
    for (const std::string& image : Images()) {
        if (image == "panel_test_plugins")
            plugin_folder::Place(image, "panel");
        else
            fs::copy_file(fs::path(VX_VISUAL_PLUGIN_DIR) / image, fs::path(plugin_folder::Path()) / image,
                          fs::copy_options::overwrite_existing);
    }
    fHost = std::make_unique<EngineHost>();
    // Adding to a cell shows the engine window; it waits at the bottom right,
    // clear of the panels and the settings windows.
    ASSERT_TRUE(Engine()->Lock());
    Engine()->MoveTo(kEngineCorner);
    Engine()->Unlock();
}

void PanelTest::TearDown() {
    fHost.reset();
    EXPECT_EQ(Robot().WaitForIdle(), B_OK);
    // The engine's end closes its panels, and each instance's end its settings window.
    for (const char* title : {kPanelTitle, "Bivane", "Flarion"})
        EXPECT_EQ(count_windows(Robot(), title), 0) << title;
    // Nothing is left behind: with every window gone the server stops.
    EXPECT_TRUE(eventually([] { return app_server_stop() == B_OK; }));
}

std::vector<std::string> PanelTest::Images() {
    return {"bivane", "flarion", "panel_test_plugins"};
}

BWindow* PanelTest::OpenPanel() {
    const int32 before = count_windows(Robot(), kPanelTitle);
    EXPECT_EQ(Host().Ops()->configure(Engine()), nullptr) << "the host receives no view";
    EXPECT_EQ(Robot().WaitForIdle(), B_OK);
    EXPECT_EQ(count_windows(Robot(), kPanelTitle), before + 1);
    return Robot().FindWindow(kPanelTitle);
}

void PanelTest::Locked(BWindow* window, const std::function<void()>& body) {
    ASSERT_TRUE(BLooper::LockLooper(window)) << "the window is gone";
    body();
    window->Unlock();
}

ListGetView* PanelTest::List(BWindow* window, const char* name) {
    ListGetView* list = nullptr;
    Locked(window, [&] { list = static_cast<ListGetView*>(window->FindView(name)); });
    return list;
}

std::vector<std::string> PanelTest::Rows(BWindow* window, const char* name) {
    std::vector<std::string> rows;
    Locked(window, [&] {
        ListGetView* list = static_cast<ListGetView*>(window->FindView(name));
        for (int32 i = 0; list && i < list->CountItems(); i++)
            rows.push_back(static_cast<SubscriberItem*>(list->ItemAt(i))->Text());
    });
    return rows;
}

int32 PanelTest::RowIndex(BWindow* window, const char* list, const char* text) {
    const std::vector<std::string> rows = Rows(window, list);
    for (size_t i = 0; i < rows.size(); i++) {
        if (rows[i] == text)
            return int32(i);
    }
    ADD_FAILURE() << "no row " << text << " in " << list;
    return -1;
}

SubscriberItem* PanelTest::Row(BWindow* window, const char* name, int32 index) {
    SubscriberItem* row = nullptr;
    Locked(window, [&] {
        if (ListGetView* list = static_cast<ListGetView*>(window->FindView(name)))
            row = static_cast<SubscriberItem*>(list->ItemAt(index));
    });
    return row;
}

BPoint PanelTest::RowPoint(BWindow* window, const char* name, int32 index) {
    BPoint point;
    Locked(window, [&] {
        ListGetView* list = static_cast<ListGetView*>(window->FindView(name));
        BRect frame = list->ConvertToScreen(list->ItemFrame(index));
        point = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    });
    return point;
}

void PanelTest::ClickRow(BWindow* window, const char* list, const char* text) {
    const int32 index = RowIndex(window, list, text);
    ASSERT_GE(index, 0);
    ASSERT_EQ(Robot().Click(RowPoint(window, list, index)), B_OK);
}

void PanelTest::DragRow(BWindow* window, const char* list, const char* text, const char* target,
                        BWindow* targetWindow) {
    const int32 index = RowIndex(window, list, text);
    ASSERT_GE(index, 0);
    ListGetView* targetList = List(targetWindow ? targetWindow : window, target);
    ASSERT_NE(targetList, nullptr);
    BPoint to;
    ASSERT_EQ(Robot().ViewCenter(targetList, &to), B_OK);
    ASSERT_EQ(Robot().Drag(RowPoint(window, list, index), to), B_OK);
}

void PanelTest::ShowPage(BWindow* window, const char* page) {
    BPoint point;
    bool found = false;
    Locked(window, [&] {
        BTabView* tabs = static_cast<BTabView*>(window->FindView("FFT Plugin Control"));
        for (int32 i = 0; tabs && i < tabs->CountTabs(); i++) {
            if (std::string(tabs->TabAt(i)->Label()) == page) {
                BRect frame = tabs->ConvertToScreen(tabs->TabFrame(i));
                point = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
                found = true;
            }
        }
    });
    ASSERT_TRUE(found) << "no tab " << page;
    ASSERT_EQ(Robot().Click(point), B_OK);
    EXPECT_EQ(FrontPage(window), page);
}

void PanelTest::Refresh(BWindow* window) {
    const std::string page = FrontPage(window);
    ShowPage(window, page == "Dependant" ? "Independant" : "Dependant");
    ShowPage(window, page.c_str());
}

std::string PanelTest::FrontPage(BWindow* window) {
    std::string page;
    Locked(window, [&] {
        BTabView* tabs = static_cast<BTabView*>(window->FindView("FFT Plugin Control"));
        if (BTab* tab = tabs ? tabs->TabAt(tabs->Selection()) : nullptr)
            page = tab->Label();
    });
    return page;
}

void PanelTest::ChooseScreen(BWindow* window, int32 screen) {
    BPoint point;
    Locked(window, [&] {
        BMenuBar* bar = static_cast<BMenuBar*>(window->FindView("Screen 1"));
        ASSERT_NE(bar, nullptr);
        BRect frame = bar->ConvertToScreen(bar->ItemAt(0)->Frame());
        point = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    });
    ASSERT_EQ(Robot().Click(point), B_OK);
    BWindow* menuWindow = nullptr;
    Locked(window, [&] {
        BMenuBar* bar = static_cast<BMenuBar*>(window->FindView("Screen 1"));
        menuWindow = bar->OpenMenuWindow();
    });
    ASSERT_NE(menuWindow, nullptr) << "the screen pop-up did not open";
    const std::string label = "Screen " + std::to_string(screen);
    BView* item = Robot().FindViewByLabel(menuWindow, label.c_str());
    ASSERT_NE(item, nullptr) << label;
    ASSERT_EQ(Robot().ClickView(item), B_OK);
}

void PanelTest::ClickButton(BWindow* window, const char* name) {
    BView* button = nullptr;
    Locked(window, [&] { button = window->FindView(name); });
    ASSERT_NE(button, nullptr) << name;
    ASSERT_EQ(Robot().ClickView(button), B_OK);
}

std::vector<plugin_descriptor*> PanelTest::Chain(int32 chain) {
    std::vector<plugin_descriptor*> descriptors;
    const int32 count = Host().GetSubscriberCount(chain);
    for (int32 i = 0; i < count; i++)
        descriptors.push_back(Host().GetSubscriber(chain, i));
    return descriptors;
}

int32 count_windows(Automation& robot, const char* title) {
    int32 count = 0;
    for (const std::string& shown : robot.WindowTitles())
        count += shown == title;
    return count;
}

void PrintTo(const BRect& rect, std::ostream* out) {
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

void PrintTo(const BPoint& point, std::ostream* out) {
    *out << "(" << point.x << ", " << point.y << ")";
}
