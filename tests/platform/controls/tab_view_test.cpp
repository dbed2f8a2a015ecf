/*
 * Puts two pages into a tab view and checks that only the selected one belongs to the window. The
 * pages count their attach and detach hooks, so a switch can be read from the counters as well as
 * from Window() and FindView. The second page holds a child view, which shows that attaching
 * reaches the views inside a page. Selection is changed through the automation, by arrow keys and
 * by direct calls, and one test resizes the window while a page is out of it.
 */
#include "platform/automation/ControlAutomation.h"
#include "platform/interface/TabView.h"
#include "tests/platform/controls/control_fixture.h"

namespace {

// Counts its attach and detach hooks.
class CountingView : public BView {
public:
    CountingView(BRect frame, const char* name) : BView(frame, name, B_FOLLOW_ALL, B_FRAME_EVENTS) {}
    void AttachedToWindow() override {
        BView::AttachedToWindow();
        attached++;
    }
    void AllAttached() override {
        BView::AllAttached();
        allAttached++;
    }
    void DetachedFromWindow() override {
        detached++;
        BView::DetachedFromWindow();
    }
    int32 attached = 0;
    int32 allAttached = 0;
    int32 detached = 0;
};

class TabViewTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        fTabs = Add(new BTabView(BRect(0, 0, 399, 299), "FFT Plugin Control"));
        BRect page = fTabs->Bounds().InsetByCopy(16, 16);
        fFirst = new CountingView(page, "Dependant");
        fSecond = new CountingView(page, "Independant");
        fInner = new CountingView(BRect(0, 0, 50, 50), "inner");
        fSecond->AddChild(fInner);
        fTabs->AddTab(fFirst, new BTab());
        fTabs->AddTab(fSecond, new BTab());
    }
    BTabView* fTabs = nullptr;
    CountingView* fFirst = nullptr;
    CountingView* fSecond = nullptr;
    CountingView* fInner = nullptr;
};

TEST_F(TabViewTest, OnlyTheSelectedPageIsAttached) {
    Show();
    Locked([&] {
        EXPECT_EQ(fTabs->CountTabs(), 2);
        EXPECT_STREQ(fTabs->TabAt(0)->Label(), "Dependant");
        EXPECT_STREQ(fTabs->TabAt(1)->Label(), "Independant");
        EXPECT_EQ(fTabs->Selection(), 0);
        EXPECT_EQ(fFirst->Window(), fWindow);
        EXPECT_EQ(fSecond->Window(), nullptr);
        EXPECT_EQ(fWindow->FindView("Independant"), nullptr);
        EXPECT_EQ(fFirst->attached, 1);
        EXPECT_EQ(fSecond->attached, 0);
    });
}

TEST_F(TabViewTest, SwitchingDetachesOnePageAndAttachesTheOther) {
    Show();
    ControlAutomation controls(fAutomation);
    ASSERT_EQ(controls.SelectTab(fTabs, "Independant"), B_OK);
    Locked([&] {
        EXPECT_EQ(fTabs->Selection(), 1);
        EXPECT_EQ(fFirst->Window(), nullptr);
        EXPECT_EQ(fFirst->detached, 1);
        EXPECT_EQ(fSecond->Window(), fWindow);
        EXPECT_EQ(fSecond->attached, 1);
        EXPECT_EQ(fSecond->allAttached, 1);
        EXPECT_EQ(fInner->attached, 1);
        EXPECT_EQ(fWindow->FindView("Dependant"), nullptr);
    });
    ASSERT_EQ(controls.SelectTab(fTabs, "Dependant"), B_OK);
    ASSERT_EQ(controls.SelectTab(fTabs, "Independant"), B_OK);
    Locked([&] {
        EXPECT_EQ(fFirst->attached, 2);
        EXPECT_EQ(fSecond->attached, 2);
        // The second page went in, out and in again: two attaches but one detach.
        EXPECT_EQ(fSecond->detached, 1);
        EXPECT_EQ(fInner->attached, 2);
    });
    // Clicking the tab already in front changes nothing.
    ASSERT_EQ(controls.SelectTab(fTabs, "Independant"), B_OK);
    Locked([&] { EXPECT_EQ(fSecond->attached, 2); });
}

TEST_F(TabViewTest, ArrowKeysSwitchWhileFocused) {
    Show();
    // Key presses go to the focus view, so the tab view needs the focus first.
    Locked([&] { fTabs->MakeFocus(true); });
    // KeyPress takes a string, so each one-byte arrow code gets a terminating zero.
    const char right[] = {char(B_RIGHT_ARROW), 0}, left[] = {char(B_LEFT_ARROW), 0};
    ASSERT_EQ(fAutomation.KeyPress(right), B_OK);
    Locked([&] { EXPECT_EQ(fTabs->Selection(), 1); });
    ASSERT_EQ(fAutomation.KeyPress(right), B_OK);
    // Index 1 is the last tab, and the selection stops there instead of going round to 0.
    Locked([&] { EXPECT_EQ(fTabs->Selection(), 1); });
    ASSERT_EQ(fAutomation.KeyPress(left), B_OK);
    Locked([&] {
        EXPECT_EQ(fTabs->Selection(), 0);
        // Indexes outside 0 to 1 are ignored and leave the selection as it was.
        fTabs->Select(7);
        fTabs->Select(-1);
        EXPECT_EQ(fTabs->Selection(), 0);
    });
}

TEST_F(TabViewTest, APageAwayDuringAResizeCatchesUpWhenShown) {
    Show();
    BRect before;
    Locked([&] {
        before = fFirst->Frame();
        fTabs->Select(1);
        fWindow->ResizeBy(40, 20);
    });
    // The resize has to be handled while the first page is still out of the window; selecting the
    // page earlier would test a plain resize.
    ASSERT_EQ(fAutomation.WaitForIdle(), B_OK);
    Locked([&] {
        fTabs->Select(0);
        BRect after = fFirst->Frame();
        // The page takes on the window's whole growth, 40 across and 20 down, and its top left
        // corner stays put.
        EXPECT_EQ(after.Width(), before.Width() + 40);
        EXPECT_EQ(after.Height(), before.Height() + 20);
        EXPECT_EQ(after.LeftTop(), before.LeftTop());
    });
}

} // namespace
