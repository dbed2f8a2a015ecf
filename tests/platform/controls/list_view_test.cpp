/*
 * Checks a scrolling list of 20 rows: hit testing, selection, invocation, drags, keys, scrolling
 * and removal. The list under test counts its own hook calls, while its selection and invocation
 * messages go to the recorder, so a test can compare what the list did with what it told others.
 * Drags that it starts end in a second view that stores what was dropped on it. Hook records and
 * dropped messages are filled while the window handles input, so the tests read them inside
 * Locked().
 */
#include "platform/automation/ControlAutomation.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollView.h"
#include "tests/platform/controls/control_fixture.h"

namespace {

constexpr uint32 kSelected = make_type_code('S', 'E', 'L', 'D');
constexpr uint32 kInvoked = make_type_code('I', 'N', 'V', 'K');
constexpr uint32 kDragged = make_type_code('D', 'R', 'A', 'G');

// Records its hooks; drags its row when asked to.
class RecordingList : public BListView {
public:
    explicit RecordingList(BRect frame) : BListView(frame, "Available") {}

    // Counts calls, not distinct rows, so a test can tell one report of a change from two.
    void SelectionChanged() override { selectionChanges++; }
    bool InitiateDrag(BPoint where, int32 index, bool wasSelected) override {
        // The call is recorded before the decision below, so drags also holds the calls that were
        // refused.
        drags.push_back({index, wasSelected});
        pressPoint = where;
        if (!startDrag)
            return false;
        // The row number travels in the message, so the drop target can be checked against the row
        // that was pressed.
        BMessage message(kDragged);
        message.AddInt32("row", index);
        DragMessage(&message, ItemFrame(index));
        return true;
    }

    // The arguments of one InitiateDrag call; wasSelected tells whether the row was already
    // selected before the press.
    struct Drag {
        int32 index;
        bool wasSelected;
    };
    int32 selectionChanges = 0;
    std::vector<Drag> drags;
    // In the list's own coordinates, so it has to be converted before it is compared with a screen
    // position.
    BPoint pressPoint;
    bool startDrag = false;
};

// Takes drops.
class DropTarget : public BView {
public:
    explicit DropTarget(BRect frame) : BView(frame, "Active", B_FOLLOW_NONE, B_WILL_DRAW) {}
    // Only dropped messages are kept. The others go on to BView, which still has to handle them.
    void MessageReceived(BMessage* message) override {
        if (message->WasDropped())
            dropped.push_back(*message);
        else
            BView::MessageReceived(message);
    }
    std::vector<BMessage> dropped;
};

// Owns the row items for the whole test; the list holds plain pointers to them. A row taken out of
// the list therefore stays valid through fItems.
class ListViewTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        fList = new RecordingList(BRect(10, 10, 120, 120));
        for (int32 i = 0; i < 20; i++) {
            fItems.push_back(std::make_unique<BStringItem>(("plugin " + std::to_string(i)).c_str()));
            fList->AddItem(fItems.back().get());
        }
        fList->SetSelectionMessage(new BMessage(kSelected));
        fList->SetInvocationMessage(new BMessage(kInvoked));
        fList->SetTarget(fRecorder);
        // The scroll view adopts the list, so the list is not added to the background itself.
        fScroller = Add(new BScrollView("Plugins", fList, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true));
        fTarget = Add(new DropTarget(BRect(200, 10, 300, 120)));
    }
    void TearDown() override {
        ControlTest::TearDown(); // the window goes first; it never owned the items
        fItems.clear();
    }

    // Screen position of a row's middle. It holds for the current scroll position only, so a test
    // must ask again after scrolling, and the row must be in sight to be clicked.
    BPoint RowPoint(int32 index) {
        BRect frame;
        Locked([&] { frame = fList->ItemFrame(index); });
        return Middle(OnScreen(fList, frame));
    }

    RecordingList* fList = nullptr;
    BScrollView* fScroller = nullptr;
    DropTarget* fTarget = nullptr;
    std::vector<std::unique_ptr<BStringItem>> fItems;
};

TEST_F(ListViewTest, RowsAndPointsAgree) {
    Show();
    Locked([&] {
        for (int32 i = 0; i < fList->CountItems(); i++) {
            BRect frame = fList->ItemFrame(i);
            // The first and the last pixel line of a frame must both map back to the same row, so
            // neighbouring rows neither overlap nor leave a gap.
            EXPECT_EQ(fList->IndexOf(BPoint(frame.left + 2, frame.top)), i);
            EXPECT_EQ(fList->IndexOf(BPoint(frame.right - 2, frame.bottom)), i);
            EXPECT_EQ(fList->IndexOf(fList->ItemAt(i)), i);
        }
        // Valid indexes are 0 to 19; one step outside at either end gives an invalid rectangle
        // instead of the nearest row.
        EXPECT_FALSE(fList->ItemFrame(-1).IsValid());
        EXPECT_FALSE(fList->ItemFrame(20).IsValid());
        EXPECT_EQ(fList->IndexOf(BPoint(5, fList->ItemFrame(19).bottom + 1)), -1);
    });
}

TEST_F(ListViewTest, ClickSelectsAndReports) {
    Show();
    ASSERT_EQ(fAutomation.Click(RowPoint(2)), B_OK);
    BMessage sent;
    ASSERT_TRUE(fRecorder->WaitFor(1, &sent));
    EXPECT_EQ(sent.what, kSelected);
    EXPECT_EQ(sent.GetInt32("index", -1), 2);
    Locked([&] {
        EXPECT_EQ(fList->CurrentSelection(), 2);
        EXPECT_EQ(fList->selectionChanges, 1);
        EXPECT_TRUE(fList->IsFocus());
    });
    // Another row replaces the selection; Enter invokes it.
    ASSERT_EQ(fAutomation.Click(RowPoint(0)), B_OK);
    Locked([&] {
        EXPECT_EQ(fList->CurrentSelection(), 0);
        // Asks for a second selected row; -1 shows that the new click replaced the selection
        // instead of adding to it.
        EXPECT_EQ(fList->CurrentSelection(1), -1);
        EXPECT_EQ(fList->selectionChanges, 2);
    });
    ASSERT_EQ(fAutomation.KeyPress("\n"), B_OK);
    // The two clicks sent messages one and two, so the invocation is the third.
    ASSERT_TRUE(fRecorder->WaitFor(3, &sent));
    EXPECT_EQ(sent.what, kInvoked);
    EXPECT_EQ(sent.GetInt32("index", -1), 0);
}

TEST_F(ListViewTest, InitiateDragOnlyOnAMoveWithTheButtonDownOnARow) {
    Show();
    BPoint row1 = RowPoint(1), row3 = RowPoint(3);
    // Press and release without moving: no drag.
    ASSERT_EQ(fAutomation.Click(row1), B_OK);
    // Moving without the button: no drag.
    ASSERT_EQ(fAutomation.MouseMove(BPoint(row3.x + 10, row3.y)), B_OK);
    ASSERT_EQ(fAutomation.MouseMove(row3), B_OK);
    Locked([&] { EXPECT_TRUE(fList->drags.empty()); });

    // Pressing on an unselected row and moving: one call, however long the move.
    ASSERT_EQ(fAutomation.MouseDown(row3), B_OK);
    // Two moves follow one press, to show that the second does not ask for another drag. The list
    // refuses the drag here, as startDrag is still false.
    ASSERT_EQ(fAutomation.MouseMove(BPoint(row3.x + 6, row3.y + 2)), B_OK);
    ASSERT_EQ(fAutomation.MouseMove(BPoint(row3.x + 20, row3.y + 8)), B_OK);
    ASSERT_EQ(fAutomation.MouseUp(BPoint(row3.x + 20, row3.y + 8)), B_OK);
    Locked([&] {
        ASSERT_EQ(fList->drags.size(), 1u);
        EXPECT_EQ(fList->drags[0].index, 3);
        EXPECT_FALSE(fList->drags[0].wasSelected);
        // The hook gets the place of the press, not that of the move that set it off, which was 6
        // pixels to the right.
        EXPECT_EQ(fList->ConvertToScreen(fList->pressPoint), row3);
    });
    // The same row again, now selected beforehand.
    ASSERT_EQ(fAutomation.Drag(row3, BPoint(row3.x, row3.y + 30)), B_OK);
    Locked([&] {
        ASSERT_EQ(fList->drags.size(), 2u);
        EXPECT_TRUE(fList->drags[1].wasSelected);
    });
    // Below the last visible row there is no row: no drag.
    Locked([&] {
        // Removing from the end keeps the lower indexes steady. Rows 0 and 1 remain, so the point
        // pressed next is below the last row.
        while (fList->CountItems() > 2)
            fList->RemoveItem(fList->CountItems() - 1);
    });
    BPoint empty = OnScreen(fList, BPoint(20, 100));
    ASSERT_EQ(fAutomation.Drag(empty, BPoint(empty.x + 30, empty.y)), B_OK);
    Locked([&] { EXPECT_EQ(fList->drags.size(), 2u); });
}

TEST_F(ListViewTest, ADraggedRowIsDroppedOnTheViewBelowTheRelease) {
    Show();
    // Set under the lock because the hook reads it while the window handles input. Without it the
    // list would record the call but start no drag.
    Locked([&] { fList->startDrag = true; });
    ControlAutomation controls(fAutomation);
    ASSERT_EQ(controls.SelectRow(fList, 4), B_OK);
    ASSERT_EQ(controls.DragRow(fList, 4, fTarget), B_OK);
    Locked([&] {
        ASSERT_EQ(fTarget->dropped.size(), 1u);
        EXPECT_EQ(fTarget->dropped[0].what, kDragged);
        EXPECT_EQ(fTarget->dropped[0].GetInt32("row", -1), 4);
    });
}

TEST_F(ListViewTest, KeysMoveTheSelection) {
    Show();
    ASSERT_EQ(fAutomation.Click(RowPoint(2)), B_OK);
    const struct {
        char key;
        int32 expected;
    } steps[] = {{char(B_DOWN_ARROW), 3}, {char(B_UP_ARROW), 2},    {char(B_UP_ARROW), 1},
                 {char(B_END), 19},       {char(B_DOWN_ARROW), 19}, {char(B_HOME), 0}};
    for (const auto& step : steps) {
        // The key is passed as a string, so the single character needs a terminating zero.
        const char key[2] = {step.key, 0};
        ASSERT_EQ(fAutomation.KeyPress(key), B_OK);
        Locked([&] {
            EXPECT_EQ(fList->CurrentSelection(), step.expected) << int(step.key);
            // The selected row is scrolled into sight.
            BRect frame = fList->ItemFrame(step.expected);
            EXPECT_TRUE(fList->Bounds().Contains(frame)) << int(step.key);
        });
    }
}

TEST_F(ListViewTest, RowsOutOfSightAndTheScrollBar) {
    Show();
    ControlAutomation controls(fAutomation);
    // Row 15 is below the visible part, so picking it by its label has to scroll; a top above 0
    // proves that it did.
    ASSERT_EQ(controls.SelectRow(fList, "plugin 15"), B_OK);
    Locked([&] {
        EXPECT_EQ(fList->CurrentSelection(), 15);
        EXPECT_GT(fList->Bounds().top, 0);
        // Puts the list and the bar back to the start, so that the later check on the top can pass
        // only if the click itself scrolled.
        fList->ScrollTo(BPoint(0, 0));
        fScroller->ScrollBar(B_VERTICAL)->SetValue(0);
    });
    BRect bar;
    Locked([&] {
        BScrollBar* scroll = fScroller->ScrollBar(B_VERTICAL);
        bar = scroll->ConvertToScreen(scroll->Bounds());
    });
    ASSERT_EQ(fAutomation.Click(BPoint(Middle(bar).x, bar.bottom - 3)), B_OK);
    Locked([&] { EXPECT_GT(fList->Bounds().top, 0); });
}

TEST_F(ListViewTest, RemovingTheSelectedRowReportsAChange) {
    Show();
    Locked([&] {
        fList->Select(5);
        int32 before = fList->selectionChanges;
        // Removing by index returns the item, while removing by pointer returns whether it worked.
        EXPECT_EQ(fList->RemoveItem(int32(4)), fItems[4].get());
        EXPECT_EQ(fList->CurrentSelection(), 4); // row 5 moved up
        // The same item is still selected under a lower index, so no change is reported.
        EXPECT_EQ(fList->selectionChanges, before);
        EXPECT_TRUE(fList->RemoveItem(fItems[5].get()));
        EXPECT_EQ(fList->CurrentSelection(), -1);
        EXPECT_EQ(fList->selectionChanges, before + 1);
        fList->Select(0);
        fList->MakeEmpty();
        EXPECT_EQ(fList->CountItems(), 0);
        // The three reports are the removal of the selected row, Select(0), and MakeEmpty()
        // clearing that selection.
        EXPECT_EQ(fList->selectionChanges, before + 3);
        // The item can still be asked after MakeEmpty(), because the test owns it; its selected
        // flag must have been cleared.
        EXPECT_FALSE(fItems[0]->IsSelected());
    });
}

} // namespace
