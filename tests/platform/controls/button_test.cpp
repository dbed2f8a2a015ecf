#include "platform/interface/Button.h"

#include "tests/platform/controls/control_fixture.h"

namespace {

constexpr uint32 kPressed = make_type_code('P', 'R', 'S', 'S');

class ButtonTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        fButton = Add(new BButton(BRect(10, 10, 110, 35), "ok", "Apply", new BMessage(kPressed)));
        fButton->SetTarget(fRecorder);
    }
    BButton* fButton = nullptr;
};

TEST_F(ButtonTest, ClickInvokesTheMessageAtItsTarget) {
    Show();
    ASSERT_EQ(fAutomation.ClickView(fButton), B_OK);
    BMessage sent;
    ASSERT_TRUE(fRecorder->WaitFor(1, &sent));
    EXPECT_EQ(sent.what, kPressed);
    void* source = nullptr;
    EXPECT_EQ(sent.FindPointer("source", &source), B_OK);
    EXPECT_EQ(source, static_cast<BControl*>(fButton));
    int64 when = 0;
    EXPECT_EQ(sent.FindInt64("when", &when), B_OK);
    EXPECT_GT(when, 0);
    EXPECT_EQ(fAutomation.FindViewByLabel(fWindow, "Apply"), fButton);
}

TEST_F(ButtonTest, PressReleasedOutsideAndDisabledButtonsSendNothing) {
    Show();
    BRect frame = OnScreen(fButton, fButton->Bounds());
    ASSERT_EQ(fAutomation.MouseDown(Middle(frame)), B_OK);
    Locked([&] { EXPECT_EQ(fButton->Value(), B_CONTROL_ON); });
    ASSERT_EQ(fAutomation.MouseMove(BPoint(frame.right + 40, frame.bottom + 40)), B_OK);
    Locked([&] { EXPECT_EQ(fButton->Value(), B_CONTROL_OFF); });
    ASSERT_EQ(fAutomation.MouseUp(BPoint(frame.right + 40, frame.bottom + 40)), B_OK);

    Locked([&] { fButton->SetEnabled(false); });
    ASSERT_EQ(fAutomation.ClickView(fButton), B_OK);
    ASSERT_EQ(fAutomation.WaitForIdle(), B_OK);
    EXPECT_EQ(fRecorder->Count(), 0u);

    // Enabled again, a click goes through: the two above were real misses.
    Locked([&] { fButton->SetEnabled(true); });
    ASSERT_EQ(fAutomation.ClickView(fButton), B_OK);
    EXPECT_TRUE(fRecorder->WaitFor(1));
}

TEST_F(ButtonTest, EnterAndSpaceInvokeWhenFocused) {
    Show();
    Locked([&] { fButton->MakeFocus(true); });
    for (const char* key : {"\n", " "}) {
        size_t before = fRecorder->Count();
        ASSERT_EQ(fAutomation.KeyPress(key), B_OK);
        EXPECT_TRUE(fRecorder->WaitFor(before + 1)) << int(key[0]);
    }
}

} // namespace
