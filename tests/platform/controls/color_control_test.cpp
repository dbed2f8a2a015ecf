/*
 * Drives a colour control in a window and checks that the colour it shows, the value it stores and
 * the messages it sends agree. SetUp adds a white control and points its messages at the recorder.
 * Apart from the geometry test, the tests call Show(), act through the automation and read the
 * colour back under the window's lock. A colour travels as one int32 with red in the top byte and
 * alpha in the lowest.
 */
#include "platform/automation/ControlAutomation.h"
#include "platform/graphics/Palette.h"
#include "platform/interface/ColorControl.h"
#include "tests/platform/controls/control_fixture.h"

namespace {

constexpr uint32 kColor = make_type_code('C', 'O', 'L', 'R');

class ColorControlTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        fControl = Add(new BColorControl(BPoint(5, 50), B_CELLS_32x8, 0, "Color Box", new BMessage(kColor)));
        fControl->SetTarget(fRecorder);
        // White puts all channels at 255, so picking a lower level on a ramp is a visible change.
        fControl->SetValue(int32(0xFFFFFFFF));
    }
    rgb_color Shown() {
        rgb_color color;
        // The colour is copied out inside the lock, since the window's own thread changes it while
        // handling input.
        Locked([&] { color = fControl->ValueAsColor(); });
        return color;
    }
    BColorControl* fControl = nullptr;
};

TEST_F(ColorControlTest, FitsTheSettingsViewAboveItsButton) {
    // At (5, 50) in a 280 x 140 view whose Apply button starts at y = 110.
    BRect frame = fControl->Frame();
    EXPECT_LE(frame.right, 280);
    EXPECT_LT(frame.bottom, 110);
    EXPECT_EQ(fControl->Value(), -1); // 0xFFFFFFFF as the int32 it travels in
    fControl->SetValue(make_color(1, 2, 3, 4));
    // Each component takes one byte, so (1, 2, 3, 4) packs to 0x01020304. The cast to uint32 keeps
    // the comparison unsigned for values with the top bit set.
    EXPECT_EQ(uint32(fControl->Value()), 0x01020304u);
    EXPECT_EQ(fControl->ValueAsColor(), make_color(1, 2, 3, 4));
}

TEST_F(ColorControlTest, AGridPickTakesThePaletteColour) {
    Show();
    const rgb_color* palette = system_palette();
    size_t sent = 0;
    for (int32 index : {0, 37, 140, 215, 255}) {
        SCOPED_TRACE(index);
        BRect cell = fControl->Geometry().CellFrame(index);
        ASSERT_EQ(fAutomation.Click(Middle(OnScreen(fControl, cell))), B_OK);
        EXPECT_EQ(Shown(), palette[index]);
        BMessage message;
        // One message is expected per click: the counter goes up before the wait, so the third
        // click waits for a total of three and reads the newest.
        ASSERT_TRUE(fRecorder->WaitFor(++sent, &message));
        EXPECT_EQ(message.what, kColor);
        EXPECT_EQ(uint32(message.GetInt32("be:value", 0)), uint32(color_to_value(palette[index])));
        void* source = nullptr;
        message.FindPointer("source", &source);
        // The pointer went through a void*, so it is compared with the address of the BControl
        // part, which is the type a receiver would cast it back to.
        EXPECT_EQ(source, static_cast<BControl*>(fControl));
    }
}

TEST_F(ColorControlTest, ARampPickSetsOneChannel) {
    Show();
    const ColorControlGeometry& geometry = fControl->Geometry();
    rgb_color expected = Shown();
    // The expected colour is carried from pick to pick. After red has gone through 0, 90 and 255,
    // the green picks must leave red at 255.
    for (int32 channel = 0; channel < 3; channel++) {
        for (uint8 level : {uint8(0), uint8(90), uint8(255)}) {
            SCOPED_TRACE(testing::Message() << "channel " << channel << " level " << int(level));
            BRect ramp = geometry.RampFrame(channel);
            BPoint point(geometry.RampX(channel, level), std::floor((ramp.top + ramp.bottom) / 2));
            ASSERT_EQ(fAutomation.Click(OnScreen(fControl, point)), B_OK);
            rgb_color shown = Shown();
            uint8 got = channel == 0 ? shown.red : channel == 1 ? shown.green : shown.blue;
            // The ends are exact; inside, a pixel spans four levels.
            if (level == 0 || level == 255)
                EXPECT_EQ(got, level);
            else
                EXPECT_NEAR(got, level, 2);
            (channel == 0 ? expected.red : channel == 1 ? expected.green : expected.blue) = got;
            // The picked channel was just copied into the expected colour, so this catches a
            // change in the other channels.
            EXPECT_EQ(shown, expected);
        }
    }
}

TEST_F(ColorControlTest, DraggingAlongARampPicksAsItGoes) {
    Show();
    const ColorControlGeometry& geometry = fControl->Geometry();
    BRect ramp = geometry.RampFrame(1);
    float y = std::floor((ramp.top + ramp.bottom) / 2);
    BPoint from = OnScreen(fControl, BPoint(geometry.RampX(1, 0), y));
    BPoint to = OnScreen(fControl, BPoint(geometry.RampX(1, 255) + 30, y + 20)); // beyond the end
    ASSERT_EQ(fAutomation.Drag(from, to), B_OK);
    std::vector<BMessage> messages = fRecorder->Messages();
    ASSERT_GE(messages.size(), 3u);
    // Starting at -1 lets a first green of 0 pass the strict comparison. After that a repeated
    // level fails, so one level may not be reported twice in a row.
    int32 previous = -1;
    for (const BMessage& message : messages) {
        // Green is the second byte from the top: 0xFF80FFFF shifted right by 16 is 0xFF80, and the
        // mask leaves 0x80.
        int32 green = (uint32(message.GetInt32("be:value", 0)) >> 16) & 0xff;
        EXPECT_GT(green, previous);
        previous = green;
    }
    // The drag ends 30 pixels past the ramp and 20 below its middle, so the level has to stop at
    // 255 there.
    EXPECT_EQ(Shown().green, 255);
}

TEST_F(ColorControlTest, KeysMoveInTheGridAndTuneChannels) {
    Show();
    const rgb_color* palette = system_palette();
    BRect cell = fControl->Geometry().CellFrame(40);
    ASSERT_EQ(fAutomation.Click(Middle(OnScreen(fControl, cell))), B_OK);
    const char right[] = {char(B_RIGHT_ARROW), 0}, down[] = {char(B_DOWN_ARROW), 0};
    ASSERT_EQ(fAutomation.KeyPress(right), B_OK);
    EXPECT_EQ(Shown(), palette[41]);
    ASSERT_EQ(fAutomation.KeyPress(down), B_OK);
    // A row holds 32 cells, so one step down adds 32 to the index: 41 becomes 73.
    EXPECT_EQ(Shown(), palette[41 + 32]);
    rgb_color before = Shown();
    ASSERT_EQ(fAutomation.KeyPress("R", B_SHIFT_KEY), B_OK);
    ASSERT_EQ(fAutomation.KeyPress("bb"), B_OK);
    rgb_color after = Shown();
    // The upper-case key adds one level and each lower-case key takes one off. The limits cover a
    // palette colour already at an end, such as blue 1, which must stop at 0 after two presses.
    EXPECT_EQ(after.red, std::min(255, before.red + 1));
    EXPECT_EQ(after.green, before.green);
    EXPECT_EQ(after.blue, std::max(0, before.blue - 2));
}

TEST_F(ColorControlTest, AutomationPicksAnyColour) {
    Show();
    ControlAutomation controls(fAutomation);
    for (rgb_color color : {make_color(10, 200, 77), make_color(255, 102, 0), make_color(0, 0, 0)}) {
        // The match must be exact here, although a single click inside a ramp may land two levels
        // away.
        ASSERT_EQ(controls.PickColor(fControl, color), B_OK);
        rgb_color shown = Shown();
        EXPECT_EQ(shown.red, color.red);
        EXPECT_EQ(shown.green, color.green);
        EXPECT_EQ(shown.blue, color.blue);
    }
}

} // namespace
