/*
 * Drives labelled text fields with simulated clicks and keys, then reads their text back and
 * watches the messages they send. A control from MakeControl reports to the fixture's recorder, so
 * a test can wait for a given number of messages and look at what came. The editing cases are a
 * table of key sequences, each played into a field of its own. The last tests cover when a field
 * reports an edit, on Enter and on losing the focus, and that a disabled one keeps its text.
 */
#include "platform/automation/ControlAutomation.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextControl.h"
#include "tests/platform/controls/control_fixture.h"

namespace {

constexpr uint32 kEdited = make_type_code('E', 'D', 'I', 'T');

class TextControlTest : public ControlTest {
protected:
    BTextControl* MakeControl(const char* text) {
        auto* control = Add(
            new BTextControl(BRect(10, 10, 250, 30), "Time", "Milliseconds", text, new BMessage(kEdited)));
        control->SetTarget(fRecorder);
        return control;
    }
    // Copies the text inside the locked call, as Text() gives a pointer into the control's own
    // storage.
    std::string TextOf(BTextControl* control) {
        std::string text;
        Locked([&] { text = control->Text(); });
        return text;
    }
};

TEST_F(TextControlTest, TypingChangesTheText) {
    BTextControl* control = MakeControl("0");
    Show();
    EXPECT_EQ(fAutomation.FindViewByLabel(fWindow, "Milliseconds"), control);
    ControlAutomation controls(fAutomation);
    // TypeInto replaces the old text: the result is "1500" and not "01500".
    ASSERT_EQ(controls.TypeInto(control, "1500"), B_OK);
    EXPECT_EQ(TextOf(control), "1500");
    // Typing after a click inserts at the caret, which a click at the far
    // right puts at the end.
    BRect field = OnScreen(control, control->Bounds());
    ASSERT_EQ(fAutomation.Click(BPoint(field.right - 4, Middle(field).y)), B_OK);
    ASSERT_EQ(fAutomation.KeyPress("0"), B_OK);
    EXPECT_EQ(TextOf(control), "15000");
}

struct EditCase {
    const char* name;
    const char* start;
    std::vector<std::pair<const char*, uint32>> keys; // bytes and modifiers
    const char* expected;
};

TEST_F(TextControlTest, KeyboardEditing) {
    const char home[] = {char(B_HOME), 0}, end[] = {char(B_END), 0};
    const char left[] = {char(B_LEFT_ARROW), 0}, right[] = {char(B_RIGHT_ARROW), 0};
    const char back[] = {char(B_BACKSPACE), 0}, del[] = {char(B_DELETE), 0};
    // Each key list starts with Home, End or select all, so it does not matter where the click put
    // the caret. In "whole characters" two steps right pass the h and the two-byte e-acute, and
    // one backspace removes both bytes.
    const std::vector<EditCase> cases = {
        {"append at end", "hello", {{end, 0}, {"!", 0}}, "hello!"},
        {"insert at home", "hello", {{home, 0}, {"X", 0}}, "Xhello"},
        {"backspace", "hello", {{end, 0}, {back, 0}, {back, 0}}, "hel"},
        {"delete forward", "hello", {{home, 0}, {right, 0}, {del, 0}}, "hllo"},
        {"insert inside", "hello", {{end, 0}, {left, 0}, {left, 0}, {"-", 0}}, "hel-lo"},
        {"whole characters", "h\xC3\xA9llo", {{home, 0}, {right, 0}, {right, 0}, {back, 0}}, "hllo"},
        {"select all replaces", "hello", {{"a", B_COMMAND_KEY}, {"x", 0}}, "x"},
        {"shift extends", "hello", {{home, 0}, {right, B_SHIFT_KEY}, {right, B_SHIFT_KEY}, {"J", 0}}, "Jllo"},
        {"backspace at start", "ab", {{home, 0}, {back, 0}}, "ab"},
        {"delete at end", "ab", {{end, 0}, {del, 0}}, "ab"},
    };
    std::vector<BTextControl*> controls;
    for (size_t i = 0; i < cases.size(); i++) {
        // Row 0 spans 10 to 30 and row 1 spans 32 to 52, so the fields do not overlap and each
        // click lands in one.
        auto* control = Add(new BTextControl(BRect(10, 10 + 22 * i, 250, 30 + 22 * i), cases[i].name, "Text",
                                             cases[i].start, nullptr));
        controls.push_back(control);
    }
    Show();
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(cases[i].name);
        BView* field = nullptr;
        Locked([&] { field = controls[i]->TextView(); });
        ASSERT_EQ(fAutomation.ClickView(field), B_OK);
        for (const auto& [bytes, modifiers] : cases[i].keys)
            ASSERT_EQ(fAutomation.KeyPress(bytes, modifiers), B_OK);
        EXPECT_EQ(TextOf(controls[i]), cases[i].expected);
    }
}

TEST_F(TextControlTest, EnterInvokesAndLeavingAfterAnEditInvokes) {
    BTextControl* control = MakeControl("7");
    // A second view that takes the focus, so that Tab has somewhere to go.
    auto* other = Add(new BButton(BRect(10, 50, 100, 75), "other", "Other", nullptr));
    (void)other;
    Show();
    ControlAutomation controls(fAutomation);
    ASSERT_EQ(controls.TypeInto(control, "42", true), B_OK);
    BMessage sent;
    ASSERT_TRUE(fRecorder->WaitFor(1, &sent));
    EXPECT_EQ(sent.what, kEdited);
    void* source = nullptr;
    ASSERT_EQ(sent.FindPointer("source", &source), B_OK);
    EXPECT_EQ(source, static_cast<BControl*>(control));
    EXPECT_EQ(TextOf(control), "42");

    // Tab leaves the field: with an edit, that reports it; without, nothing.
    ASSERT_EQ(fAutomation.KeyPress("3"), B_OK);
    ASSERT_EQ(fAutomation.KeyPress("\t"), B_OK);
    ASSERT_TRUE(fRecorder->WaitFor(2));
    Locked([&] { EXPECT_TRUE(other->IsFocus()); });
    ASSERT_EQ(fAutomation.KeyPress("\t", B_SHIFT_KEY), B_OK);
    Locked([&] { EXPECT_TRUE(control->TextView()->IsFocus()); });
    ASSERT_EQ(fAutomation.KeyPress("\t"), B_OK);
    // A message that must not come cannot be waited for, so everything is left to settle before
    // the count is read.
    ASSERT_EQ(fAutomation.WaitForIdle(), B_OK);
    EXPECT_EQ(fRecorder->Count(), 2u);
    EXPECT_EQ(TextOf(control), "423");
}

TEST_F(TextControlTest, DisabledControlIgnoresTyping) {
    BTextControl* control = MakeControl("5");
    Show();
    Locked([&] { control->SetEnabled(false); });
    BView* field = nullptr;
    Locked([&] { field = control->TextView(); });
    // B_OK tells that the keys were sent, not that the field took them.
    ASSERT_EQ(fAutomation.TypeText(field, "99"), B_OK);
    EXPECT_EQ(TextOf(control), "5");
}

} // namespace
