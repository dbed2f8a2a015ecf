// Keys released in the engine window split the picture and switch full-screen
// mode, through the window's own messages.

#include "platform/automation/Automation.h"
#include "platform/interface/Window.h"
#include "tests/engine/EngineTest.h"

namespace {

// Sends key events to the engine window and checks both the engine's own state and the calls the
// recorder subscriber got in its ScreenModified slot. SetUp adds that subscriber, waits for idle
// and brings the window to the front, and only then clears the recorder, so that calls made during
// the setup don't count. The recorder is one shared object, so a test has to empty it between
// keys, through Told or ClearCalls, or earlier calls would be counted again.
class KeysTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
        ASSERT_EQ(fAutomation.WaitForIdle(), B_OK);
        ASSERT_EQ(fAutomation.Front("FFT Window"), B_OK);
        Recorder::Get().ClearCalls();
    }
    // The modes the subscriber was told, in order.
    std::vector<int32> Told() {
        std::vector<int32> modes;
        for (const RecordedCall& call : Recorder::Get().Calls(Slot::ScreenModified))
            modes.push_back(call.mode);
        // Reading empties the record, so the next call returns just what came after this one.
        Recorder::Get().ClearCalls();
        return modes;
    }
    Automation fAutomation;
};

TEST_F(KeysTest, DigitsChooseTheSplit) {
    struct Case {
        const char* key;
        int32 mode;
        BRect cell;
    };
    // Each mode halves the 640 by 480 picture once more: mode 3 gives 640 / 8 = 80 by 480 / 8 =
    // 60, and since a BRect includes its right and bottom edges the cell ends at 79, 59.
    const Case cases[] = {
        {"2", 1, BRect(0, 0, 319, 239)}, {"4", 3, BRect(0, 0, 79, 59)},   {"3", 2, BRect(0, 0, 159, 119)},
        {"1", 0, BRect(0, 0, 639, 479)}, {"1", 0, BRect(0, 0, 639, 479)}, // the same mode again
    };
    for (const Case& c : cases) {
        ASSERT_EQ(fAutomation.KeyPress(c.key), B_OK);
        EXPECT_EQ(FFTVisualInspector::MiniMode(Engine()), c.mode) << c.key;
        const auto told = Recorder::Get().Calls(Slot::ScreenModified);
        ASSERT_EQ(told.size(), 1u) << c.key;
        EXPECT_EQ(told[0].rect, c.cell);
        Recorder::Get().ClearCalls();
    }
}

TEST_F(KeysTest, OnlyTheReleaseCountsAndTheLastDigitOfOneReleaseDecides) {
    ASSERT_EQ(fAutomation.KeyDown("3"), B_OK);
    EXPECT_TRUE(Told().empty()) << "a press alone";
    ASSERT_EQ(fAutomation.KeyUp("3"), B_OK);
    EXPECT_EQ(Told(), std::vector<int32>{2});
    ASSERT_EQ(fAutomation.KeyUp("14"), B_OK);
    EXPECT_EQ(Told(), std::vector<int32>{3}) << "one 'SCRN' for both digits";
    for (const char* other : {"F", "5", "0", "a", " "}) {
        ASSERT_EQ(fAutomation.KeyPress(other), B_OK);
        EXPECT_TRUE(Told().empty()) << other;
        EXPECT_FALSE(Engine()->IsFullScreen()) << other;
    }
    EXPECT_EQ(FFTVisualInspector::MiniMode(Engine()), 3);
}

TEST_F(KeysTest, FSwitchesFullScreenOnAndOffOncePerF) {
    ASSERT_EQ(fAutomation.KeyPress("f"), B_OK);
    EXPECT_TRUE(Engine()->IsFullScreen());
    const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
    auto told = Recorder::Get().Calls(Slot::ScreenModified);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().rect, BRect(0, 0, screen.right, screen.bottom));
    ASSERT_EQ(fAutomation.KeyPress("f"), B_OK);
    EXPECT_FALSE(Engine()->IsFullScreen());
    ASSERT_EQ(fAutomation.KeyUp("fff"), B_OK);
    EXPECT_TRUE(Engine()->IsFullScreen()) << "three switches";
    // One release can carry both commands: the f leaves full-screen mode and the 1 chooses mode 0.
    ASSERT_EQ(fAutomation.KeyUp("f1"), B_OK);
    EXPECT_FALSE(Engine()->IsFullScreen());
    EXPECT_EQ(FFTVisualInspector::MiniMode(Engine()), 0);
    EXPECT_EQ(Told().back(), 0);
}

} // namespace
