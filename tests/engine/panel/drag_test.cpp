// Adding and removing chain entries by dragging rows between the lists, the
// screen pop-up and the refills when a page comes to the front.

#include "tests/engine/panel/PanelTest.h"

#include "platform/interface/MenuBar.h"

namespace {

// A panel with its Dependant page in front.
class DragTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        fPanel = OpenPanel();
        ASSERT_NE(fPanel, nullptr);
    }

    // Selects the row, then drags it (a drag starts only from a selected row).
    void MoveRow(const char* list, const char* text, const char* target, BWindow* targetWindow = nullptr) {
        ClickRow(fPanel, list, text);
        DragRow(fPanel, list, text, target, targetWindow);
    }

    std::vector<int32> Positions(const char* list) {
        std::vector<int32> positions;
        const int32 count = int32(Rows(fPanel, list).size());
        for (int32 i = 0; i < count; i++)
            positions.push_back(Row(fPanel, list, i)->fPosition);
        return positions;
    }

    BWindow* fPanel = nullptr;
};

} // namespace

TEST_F(DragTest, AnAvailableRowDroppedOnAnActiveListJoinsTheEndOfItsChain) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("fft-flarion"), 0, 0));
    ShowPage(fPanel, "Independant");
    ShowPage(fPanel, "Dependant");
    ASSERT_EQ(Rows(fPanel, "Active"), std::vector<std::string>{"Flarion"});

    MoveRow("Available", "Bivane", "Active");
    EXPECT_EQ(Chain(0), (std::vector<plugin_descriptor*>{Plugin("fft-flarion"), Plugin("fft-vivodadidid")}));
    EXPECT_EQ(Rows(fPanel, "Active"), (std::vector<std::string>{"Flarion", "Bivane"}));
    EXPECT_EQ(Positions("Active"), (std::vector<int32>{0, 1}));
    SubscriberItem* added = Row(fPanel, "Active", 1);
    EXPECT_EQ(added->fDescriptor, Plugin("fft-vivodadidid"));
    EXPECT_EQ(added->fChain, 0);
    // The Available list keeps its rows.
    EXPECT_EQ(Rows(fPanel, "Available").size(), 5u);

    // The separate chain, from the other page.
    ShowPage(fPanel, "Independant");
    MoveRow("Available", "Panel Info", "Active");
    EXPECT_EQ(Chain(-1), std::vector<plugin_descriptor*>{Plugin("panel-info")});
    EXPECT_EQ(Rows(fPanel, "Active"), std::vector<std::string>{"Panel Info"});
    EXPECT_EQ(Row(fPanel, "Active", 0)->fChain, -1);
    EXPECT_EQ(Chain(0).size(), 2u);
}

// The Active row goes from the chain; the list it was dropped on gains nothing,
// and the list it came from is rebuilt with the positions that are left.
TEST_F(DragTest, AnActiveRowDroppedOnAnotherListLeavesItsChain) {
    for (const char* id : {"panel-info", "panel-plain", "panel-quiet"})
        ASSERT_TRUE(Host().AddSubscriber(Plugin(id), 0, 99));
    ShowPage(fPanel, "Independant");
    ShowPage(fPanel, "Dependant");
    ASSERT_EQ(Rows(fPanel, "Active").size(), 3u);

    MoveRow("Active", "Panel Plain", "Available");
    EXPECT_EQ(Chain(0), (std::vector<plugin_descriptor*>{Plugin("panel-info"), Plugin("panel-quiet")}));
    EXPECT_EQ(Rows(fPanel, "Active"), (std::vector<std::string>{"Panel Info", "Panel Quiet"}));
    EXPECT_EQ(Positions("Active"), (std::vector<int32>{0, 1}));
    EXPECT_EQ(Rows(fPanel, "Available").size(), 5u);
}

TEST_F(DragTest, ADragStartsOnlyFromARowAlreadySelected) {
    // Pressing on a row that is not selected and moving selects it, nothing more.
    DragRow(fPanel, "Available", "Bivane", "Active");
    EXPECT_TRUE(Chain(0).empty());
    EXPECT_TRUE(Rows(fPanel, "Active").empty());
    // Now it is selected, so the same gesture drags it.
    DragRow(fPanel, "Available", "Bivane", "Active");
    EXPECT_EQ(Chain(0), std::vector<plugin_descriptor*>{Plugin("fft-vivodadidid")});
}

TEST_F(DragTest, DroppingARowOnItsOwnListDoesNothing) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-info"), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-quiet"), 0, 1));
    ShowPage(fPanel, "Independant");
    ShowPage(fPanel, "Dependant");

    MoveRow("Active", "Panel Info", "Active");
    MoveRow("Available", "Flarion", "Available");
    EXPECT_EQ(Chain(0), (std::vector<plugin_descriptor*>{Plugin("panel-info"), Plugin("panel-quiet")}));
    EXPECT_EQ(Rows(fPanel, "Active"), (std::vector<std::string>{"Panel Info", "Panel Quiet"}));
    EXPECT_EQ(Rows(fPanel, "Available").size(), 5u);
}

// The item of screen N shows chain N - 1; the one already shown changes nothing.
TEST_F(DragTest, TheScreenItemsSwitchTheActiveListBetweenCellChains) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-quiet"), 5, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("fft-flarion"), 63, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-info"), 63, 1));

    ChooseScreen(fPanel, 6);
    EXPECT_EQ(List(fPanel, "Active")->fChain, 5);
    Locked(fPanel, [&] {
        BMenuBar* bar = static_cast<BMenuBar*>(fPanel->FindView("Screen 1"));
        EXPECT_STREQ(bar->ItemAt(0)->Label(), "Screen 6") << "the bar shows the chosen screen";
    });
    EXPECT_EQ(Rows(fPanel, "Active"), std::vector<std::string>{"Panel Quiet"});
    EXPECT_EQ(Row(fPanel, "Active", 0)->fChain, 5);

    // A drop now adds to chain 5.
    MoveRow("Available", "Bivane", "Active");
    EXPECT_EQ(Chain(5), (std::vector<plugin_descriptor*>{Plugin("panel-quiet"), Plugin("fft-vivodadidid")}));
    EXPECT_TRUE(Chain(0).empty());

    ChooseScreen(fPanel, 64);
    EXPECT_EQ(Rows(fPanel, "Active"), (std::vector<std::string>{"Flarion", "Panel Info"}));
    EXPECT_EQ(Row(fPanel, "Active", 1)->fPosition, 1);

    // The same screen again: the rows stay the very same objects.
    SubscriberItem* before = Row(fPanel, "Active", 0);
    ChooseScreen(fPanel, 64);
    EXPECT_EQ(Row(fPanel, "Active", 0), before);

    ChooseScreen(fPanel, 1);
    EXPECT_TRUE(Rows(fPanel, "Active").empty());
    EXPECT_EQ(List(fPanel, "Active")->fChain, 0);
}

// Adding to the separate chain posts no notice, so only bringing the page to
// the front shows the change.
TEST_F(DragTest, BringingAPageToTheFrontRebuildsItsActiveList) {
    ShowPage(fPanel, "Independant");
    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-info"), -1, 0));
    ASSERT_EQ(Robot().WaitForIdle(), B_OK);
    EXPECT_TRUE(Rows(fPanel, "Active").empty());

    ShowPage(fPanel, "Dependant");
    ShowPage(fPanel, "Independant");
    EXPECT_EQ(Rows(fPanel, "Active"), std::vector<std::string>{"Panel Info"});

    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-quiet"), -1, 0));
    ShowPage(fPanel, "Dependant");
    ShowPage(fPanel, "Independant");
    EXPECT_EQ(Rows(fPanel, "Active"), (std::vector<std::string>{"Panel Quiet", "Panel Info"}));
}

// A removal by a render worker posts 'UPDT' once the entry is gone; the shown
// Active list rebuilds itself from its chain.
TEST_F(DragTest, TheChangeNoticeRefillsTheShownActiveList) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-quiet"), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-info"), 0, 1));
    Refresh(fPanel);
    ASSERT_EQ(Rows(fPanel, "Active"), (std::vector<std::string>{"Panel Quiet", "Panel Info"}));
    ASSERT_NE(Host().RemoveInternalSubscriber(0, 0), nullptr);
    ASSERT_EQ(Robot().WaitForIdle(), B_OK);
    EXPECT_EQ(Rows(fPanel, "Active"), std::vector<std::string>{"Panel Info"});
    EXPECT_EQ(Row(fPanel, "Active", 0)->fPosition, 0);
}

// The chain changed under a drag: the row's position may now name another
// entry, so a row that the refill took out is not acted on when it lands.
TEST_F(DragTest, ARowTakenOutByARefillDuringItsDragIsIgnored) {
    for (const char* id : {"panel-info", "panel-quiet", "panel-plain"})
        ASSERT_TRUE(Host().AddSubscriber(Plugin(id), 0, 99));
    Refresh(fPanel);
    ClickRow(fPanel, "Active", "Panel Quiet");
    const BPoint from = RowPoint(fPanel, "Active", 1);
    BPoint to;
    ASSERT_EQ(Robot().ViewCenter(List(fPanel, "Available"), &to), B_OK);

    ASSERT_EQ(Robot().MouseDown(from), B_OK);
    ASSERT_EQ(Robot().MouseMove(BPoint(from.x - 10, from.y)), B_OK);
    ASSERT_EQ(Robot().MouseMove(BPoint(from.x - 20, from.y)), B_OK);
    ASSERT_NE(Host().RemoveInternalSubscriber(0, 0), nullptr); // the head goes; a notice follows
    ASSERT_EQ(Robot().WaitForIdle(), B_OK);
    ASSERT_EQ(Rows(fPanel, "Active"), (std::vector<std::string>{"Panel Quiet", "Panel Plain"}));
    ASSERT_EQ(Robot().MouseMove(to), B_OK);
    ASSERT_EQ(Robot().MouseUp(to), B_OK);

    EXPECT_EQ(Chain(0), (std::vector<plugin_descriptor*>{Plugin("panel-quiet"), Plugin("panel-plain")}));
}

// A row dropped on a list of another panel is removed by its own window.
TEST_F(DragTest, AnActiveRowDroppedOnAnotherPanelLeavesItsChain) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-info"), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("panel-quiet"), 0, 1));
    Refresh(fPanel);
    ASSERT_EQ(Robot().MoveWindow(kPanelTitle, 100, 360), B_OK);
    BWindow* other = OpenPanel();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, fPanel);
    ASSERT_EQ(Rows(fPanel, "Active").size(), 2u);

    MoveRow("Active", "Panel Info", "Available", other);
    EXPECT_EQ(Chain(0), std::vector<plugin_descriptor*>{Plugin("panel-quiet")});
    EXPECT_EQ(Rows(fPanel, "Active"), std::vector<std::string>{"Panel Quiet"});
    EXPECT_EQ(Rows(other, "Available").size(), 5u);

    // And an Available row of this panel onto the other's Active list.
    MoveRow("Available", "Flarion", "Active", other);
    EXPECT_EQ(Chain(0), (std::vector<plugin_descriptor*>{Plugin("panel-quiet"), Plugin("fft-flarion")}));
    EXPECT_EQ(Rows(other, "Active"), (std::vector<std::string>{"Panel Quiet", "Flarion"}));
}
