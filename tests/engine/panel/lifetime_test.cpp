// Panels, lists and rows that go away: a closed panel is told nothing, rows
// taken out by a refill leave no button pointing at them, and the engine's end
// closes its panels.

#include "tests/engine/panel/PanelTest.h"

#include "platform/interface/Button.h"

namespace {

int32 handler_count(FFTVisual* engine) {
    int32 count = 0;
    for (const handler_node* node = FFTVisualInspector::Handlers(engine); node; node = node->next)
        count++;
    return count;
}

} // namespace

// Under the address sanitizer a notice to the closed panel's lists is a use
// after free; here it also shows in the handler list.
TEST_F(PanelTest, AClosedPanelIsToldNothingOfLaterChanges) {
    BWindow* closing = OpenPanel();
    ASSERT_NE(closing, nullptr);
    ShowPage(closing, "Independant");
    ASSERT_EQ(Robot().MoveWindow(kPanelTitle, 100, 360), B_OK);
    BWindow* open = OpenPanel();
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(handler_count(Engine()), 4);

    ASSERT_EQ(Robot().Front(kPanelTitle), B_OK); // the front one is `open`
    ClickRow(closing, "Available", "Bivane");    // brings `closing` forward
    ASSERT_EQ(Robot().ClickCloseBox(kPanelTitle), B_OK);
    ASSERT_EQ(count_windows(Robot(), kPanelTitle), 1);
    EXPECT_EQ(Robot().FindWindow(kPanelTitle), open);
    EXPECT_EQ(handler_count(Engine()), 2);

    // Adds and removals from the other panel, and notices from the engine.
    ClickRow(open, "Available", "Bivane");
    DragRow(open, "Available", "Bivane", "Active");
    ClickRow(open, "Available", "Flarion");
    DragRow(open, "Available", "Flarion", "Active");
    ASSERT_EQ(Chain(0).size(), 2u);
    ClickRow(open, "Active", "Bivane");
    DragRow(open, "Active", "Bivane", "Available");
    EXPECT_EQ(Chain(0), std::vector<plugin_descriptor*>{Plugin("fft-flarion")});
    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-quiet"), 0, 0));
    ASSERT_NE(Host().RemoveInternalSubscriber(0, 0), nullptr);
    ASSERT_EQ(Robot().WaitForIdle(), B_OK);
    EXPECT_EQ(Rows(open, "Active"), std::vector<std::string>{"Flarion"});
}

// A refill takes the rows out; a button armed by one of them is disarmed, and
// the buttons armed by the other list's rows stay as they are.
TEST_F(PanelTest, ARefillDisarmsTheButtonsOfTheRowsItTakesOut) {
    BWindow* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    for (const char* id : {"panel-info", "panel-quiet", "panel-quiet"})
        ASSERT_TRUE(Host().AddSubscriber(Plugin(id), 0, 99));
    Refresh(panel);

    auto buttons = [&] {
        std::vector<bool> state;
        Locked(panel, [&] {
            for (const char* name : {"About", "Configure"}) {
                BButton* button = static_cast<BButton*>(panel->FindView(name));
                state.push_back(button->IsEnabled());
                state.push_back(button->Message() != nullptr);
            }
        });
        return state;
    };

    ClickRow(panel, "Active", "Panel Info");
    ASSERT_EQ(buttons(), (std::vector<bool>{true, true, true, true}));
    Host().RemoveInternalSubscriber(0, 2); // posts the notice
    ASSERT_EQ(Robot().WaitForIdle(), B_OK);
    EXPECT_EQ(Rows(panel, "Active"), (std::vector<std::string>{"Panel Info", "Panel Quiet"}));
    EXPECT_EQ(buttons(), (std::vector<bool>{false, false, false, false}));
    ClickButton(panel, "Configure");
    EXPECT_EQ(count_windows(Robot(), "Panel Info"), 0);

    ClickRow(panel, "Available", "Panel Info");
    Host().RemoveInternalSubscriber(0, 1);
    ASSERT_EQ(Robot().WaitForIdle(), B_OK);
    EXPECT_EQ(Rows(panel, "Active"), std::vector<std::string>{"Panel Info"});
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(PanelTest, TheEnginesEndClosesItsPanels) {
    BWindow* first = OpenPanel();
    ASSERT_NE(first, nullptr);
    ShowPage(first, "Independant");
    ASSERT_EQ(Robot().MoveWindow(kPanelTitle, 100, 360), B_OK);
    ASSERT_NE(OpenPanel(), nullptr);
    ASSERT_TRUE(Host().AddSubscriber(Plugin("fft-vivodadidid"), 0, 0));
    Refresh(Robot().FindWindow(kPanelTitle));
    ClickRow(Robot().FindWindow(kPanelTitle), "Active", "Bivane");
    ClickButton(Robot().FindWindow(kPanelTitle), "Configure");
    ASSERT_EQ(count_windows(Robot(), "Bivane"), 1);

    Host().Destroy();
    ASSERT_EQ(Robot().WaitForIdle(), B_OK);
    EXPECT_EQ(count_windows(Robot(), kPanelTitle), 0);
    EXPECT_EQ(count_windows(Robot(), "Bivane"), 0);
}
