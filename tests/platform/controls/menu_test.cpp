/*
 * Checks pop-up menus opened from a menu bar and from a menu field, by mouse, keyboard and
 * automation. Picking an item has to do three things together: send its message to the recorder,
 * move the mark to that item and change the label on the bar or field. Closing a menu without a
 * pick must send nothing. An open menu is a window of its own, so the tests recognise it by its
 * title, and the controls are set up before Show().
 */
#include <algorithm>
#include <string>

#include "platform/automation/ControlAutomation.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/Screen.h"
#include "tests/platform/controls/control_fixture.h"

namespace {

constexpr uint32 kSplit = make_type_code('S', 'P', 'L', 'T');

class MenuTest : public ControlTest {
protected:
    // The control panel's screen selector: a bar whose one item opens 64
    // "Screen N" items, in radio mode, showing the chosen label.
    void SetUp() override {
        ControlTest::SetUp();
        fPopUp = new BPopUpMenu("Screen 1");
        fBar = Add(new BMenuBar(BRect(10, 10, 74, 24), "Screen 1", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                                B_ITEMS_IN_ROW, false));
        BFont font;
        fPopUp->GetFont(&font);
        font.SetSize(8);
        for (int32 n = 1; n <= 64; n++) {
            fPopUp->SetFont(&font, B_FONT_ALL);
            auto* message = new BMessage(0);
            message->AddInt32("Screen Number", n - 1);
            auto* item = new BMenuItem(("Screen " + std::to_string(n)).c_str(), message);
            // The items are pointed at the recorder one by one. Their messages all have the code
            // 0, so "Screen Number" is what tells them apart.
            item->SetTarget(fRecorder);
            fPopUp->AddItem(item);
        }
        // GetFont overwrites the local font, so the menu's size of 8 does not carry over to the
        // bar, which gets its own size of 10.
        fBar->GetFont(&font);
        font.SetSize(10);
        fBar->SetFont(&font, B_FONT_ALL);
        fBar->AddItem(fPopUp);
    }

    std::string BarLabel() {
        std::string label;
        // Copies the text while the window is locked, since the label changes when an item is
        // picked.
        Locked([&] { label = fBar->ItemAt(0)->Label(); });
        return label;
    }
    bool MenuOpen() {
        auto titles = fAutomation.WindowTitles();
        // The title is the menu's name, which stays "Screen 1" even while the bar shows "Screen
        // 5".
        return std::count(titles.begin(), titles.end(), "Screen 1") > 0;
    }

    BMenuBar* fBar = nullptr;
    BPopUpMenu* fPopUp = nullptr;
};

TEST_F(MenuTest, PickingAnItemSendsItsMessageAndTheBarShowsItsLabel) {
    Show();
    EXPECT_EQ(BarLabel(), "Screen 1");
    ControlAutomation controls(fAutomation);
    for (int32 n : {5, 64, 1}) {
        SCOPED_TRACE(n);
        std::string label = "Screen " + std::to_string(n);
        // Taken before the pick, so the wait below cannot be satisfied by a message from an
        // earlier round.
        size_t before = fRecorder->Count();
        // The menu is asked for by the same name in each round, although the bar's label changes
        // from "Screen 1" to "Screen 5" and on.
        ASSERT_EQ(controls.PickMenuItem(fWindow, "Screen 1", label.c_str()), B_OK);
        BMessage sent;
        ASSERT_TRUE(fRecorder->WaitFor(before + 1, &sent));
        EXPECT_EQ(sent.what, 0u);
        // Item 64 must report 63 both in its own field and as its index, since the items were
        // added in order from 0.
        EXPECT_EQ(sent.GetInt32("Screen Number", -1), n - 1);
        EXPECT_EQ(sent.GetInt32("index", -1), n - 1);
        EXPECT_EQ(BarLabel(), label);
        EXPECT_FALSE(MenuOpen());
        Locked([&] {
            EXPECT_EQ(fPopUp->FindMarkedIndex(), n - 1);
            int32 marked = 0;
            for (int32 i = 0; i < fPopUp->CountItems(); i++)
                marked += fPopUp->ItemAt(i)->IsMarked();
            // Radio mode: marking the new item has to clear the old mark, so the total stays at
            // one.
            EXPECT_EQ(marked, 1);
        });
    }
}

TEST_F(MenuTest, TheMenuWindowListsEveryItemOnTheScreen) {
    Show();
    BRect item;
    Locked([&] { item = fBar->ConvertToScreen(fBar->ItemAt(0)->Frame()); });
    ASSERT_EQ(fAutomation.Click(Middle(item)), B_OK);
    BWindow* menu = fAutomation.FindWindow("Screen 1");
    ASSERT_NE(menu, nullptr);
    BRect screen = BScreen().Frame();
    // The menu's window has its own lock; Locked() would take the one of fWindow. The checks up to
    // Unlock() are EXPECTs, which do not return early and leave it locked.
    ASSERT_TRUE(menu->Lock());
    EXPECT_TRUE(screen.Contains(menu->Frame()));
    // The menu must open below the bar's item, not over it.
    EXPECT_GE(menu->Frame().top, item.bottom);
    menu->Unlock();
    for (int32 n = 1; n <= 64; n++) {
        std::string label = "Screen " + std::to_string(n);
        BView* row = fAutomation.FindViewByLabel(menu, label.c_str());
        ASSERT_NE(row, nullptr) << label;
        BPoint center;
        // All 64 rows must have a centre the automation can find, so a menu too long for the
        // screen may not simply cut off its end.
        EXPECT_EQ(fAutomation.ViewCenter(row, &center), B_OK) << label;
    }
    // Escape closes it; nothing is picked.
    const char escape[] = {char(B_ESCAPE), 0};
    ASSERT_EQ(fAutomation.KeyPress(escape), B_OK);
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(fRecorder->Count(), 0u);
    EXPECT_EQ(BarLabel(), "Screen 1");
}

TEST_F(MenuTest, AClickElsewhereClosesTheMenu) {
    Show();
    BRect item;
    Locked([&] { item = fBar->ConvertToScreen(fBar->ItemAt(0)->Frame()); });
    ASSERT_EQ(fAutomation.Click(Middle(item)), B_OK);
    ASSERT_TRUE(MenuOpen());
    // This point is well away from the bar, which ends at (74, 24) in the same coordinates.
    ASSERT_EQ(fAutomation.Click(OnScreen(fBackground, BPoint(300, 250))), B_OK);
    EXPECT_FALSE(MenuOpen());
    // The bar opens it again afterwards.
    ASSERT_EQ(fAutomation.Click(Middle(item)), B_OK);
    EXPECT_TRUE(MenuOpen());
    // While the menu is open, a click on the bar's item closes it instead of opening it anew.
    ASSERT_EQ(fAutomation.Click(Middle(item)), B_OK);
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(fRecorder->Count(), 0u);
}

TEST_F(MenuTest, TheKeyboardOpensMovesAndPicks) {
    Show();
    // Key presses go to the view with the focus, so without this the bar would not see them.
    Locked([&] { fBar->MakeFocus(true); });
    const char down[] = {char(B_DOWN_ARROW), 0};
    ASSERT_EQ(fAutomation.KeyPress(down), B_OK); // opens
    ASSERT_TRUE(MenuOpen());
    ASSERT_EQ(fAutomation.KeyPress(down), B_OK); // Screen 1
    ASSERT_EQ(fAutomation.KeyPress(down), B_OK); // Screen 2
    ASSERT_EQ(fAutomation.KeyPress("\n"), B_OK);
    BMessage sent;
    ASSERT_TRUE(fRecorder->WaitFor(1, &sent));
    // The first Down opens the menu without choosing a row, so three presses end on the second
    // item, whose number is 1.
    EXPECT_EQ(sent.GetInt32("Screen Number", -1), 1);
    EXPECT_EQ(BarLabel(), "Screen 2");
}

TEST_F(MenuTest, AMenuFieldShowsTheChosenLabel) {
    auto* menu = new BPopUpMenu("Split");
    for (const char* label : {"1 cell", "4 cells", "16 cells", "64 cells"})
        menu->AddItem(new BMenuItem(label, new BMessage(kSplit)));
    menu->ItemAt(0)->SetMarked(true);
    // Comes after the loop, because it sets the target of the items already in the menu.
    menu->SetTargetForItems(fRecorder);
    auto* field = Add(new BMenuField(BRect(10, 60, 250, 80), "split", "Split", menu));
    Show();
    Locked([&] { EXPECT_STREQ(field->MenuItem()->Label(), "1 cell"); });
    EXPECT_EQ(fAutomation.FindViewByLabel(fWindow, "Split"), field);
    ControlAutomation controls(fAutomation);
    ASSERT_EQ(controls.PickMenuItem(fWindow, "Split", "16 cells"), B_OK);
    BMessage sent;
    ASSERT_TRUE(fRecorder->WaitFor(1, &sent));
    EXPECT_EQ(sent.what, kSplit);
    // "16 cells" is the third label, so its index is 2.
    EXPECT_EQ(sent.GetInt32("index", -1), 2);
    Locked([&] {
        EXPECT_STREQ(field->MenuItem()->Label(), "16 cells");
        EXPECT_FALSE(menu->ItemAt(0)->IsMarked());
    });
    // A disabled item cannot be picked.
    Locked([&] { menu->ItemAt(3)->SetEnabled(false); });
    // The call succeeds even though nothing is picked, so its result proves nothing; the message
    // count and the label below do.
    ASSERT_EQ(controls.PickMenuItem(fWindow, "Split", "64 cells"), B_OK);
    const char escape[] = {char(B_ESCAPE), 0};
    ASSERT_EQ(fAutomation.KeyPress(escape), B_OK);
    // There is no message to wait for, so the test lets the windows become idle before it checks
    // that the count is still 1.
    ASSERT_EQ(fAutomation.WaitForIdle(), B_OK);
    EXPECT_EQ(fRecorder->Count(), 1u);
    Locked([&] { EXPECT_STREQ(field->MenuItem()->Label(), "16 cells"); });
}

} // namespace
