// The settings view through the configure slot of each image: its controls,
// "Apply" with what a user types, the colour picked, and one view at a time.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Automation.h"
#include "platform/graphics/PngWriter.h"
#include "platform/interface/Button.h"
#include "platform/interface/ColorControl.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/Window.h"
#include "platform/server/AppServer.h"
#include "plugins/shell/SettingsView.h"
#include "tests/plugins/shell/loaded_image.h"
#include "tests/plugins/shell/shell_test_support.h"

namespace shell_test {
namespace {

// The layout and flags that both text fields and the "Apply" button are checked against below.
constexpr uint32 kTopLeft = B_FOLLOW_LEFT | B_FOLLOW_TOP;
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr char kSettingsTitle[] = "Settings";

// Each test runs once per image name. SetUp loads the image and makes one instance, the tests
// reach it through the slots in fMade.ops and through real clicks and keys from fRobot, and
// TearDown ends it and checks that nothing stays open. Instance fields are read and written inside
// Locked(), because the instance is a window that handles its messages in its own thread.
class SettingsTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        fImage = std::make_unique<LoadedImage>(GetParam());
        ASSERT_GE(fImage->Image(), 0) << PluginPath(GetParam());
        fMade = fImage->Instantiate();
        ASSERT_NE(fMade.ops, nullptr);
    }
    void TearDown() override {
        // The instance's end quits an open settings window with it.
        if (fMade.ops)
            fImage->Destroy(fMade);
        // The instance's windows go through their own message loops, so the lookup by title waits
        // until those have settled.
        EXPECT_EQ(fRobot.WaitForIdle(), B_OK);
        EXPECT_EQ(fRobot.FindWindow(kSettingsTitle), nullptr);
        // Nothing is left behind: with every window gone the server stops.
        EXPECT_TRUE(eventually([] { return app_server_stop() == B_OK; }));
    }

    // The slots' opaque data pointer is the instance's own window, which is what lets the tests
    // look straight into its fields.
    PluginWindow* Instance() const { return static_cast<PluginWindow*>(fMade.data); }

    // The configure slot's view in a window of its own, as the control panel
    // shows it; null when the slot gave none.
    BWindow* OpenSettings() {
        BView* view = fMade.ops->configure(fMade.data);
        if (!view)
            return nullptr;
        // Keeps the view's size and only moves the frame: a view of (0, 0, 280, 140) gives a
        // window at (200, 200, 480, 340).
        BRect frame = view->Bounds();
        frame.OffsetTo(200, 200);
        // From AddChild on, the view belongs to the window. B_NOT_CLOSABLE leaves "Apply" or the
        // end of the instance as the ways these tests close it.
        BWindow* window = new BWindow(frame, kSettingsTitle, B_TITLED_WINDOW, B_NOT_CLOSABLE);
        window->AddChild(view);
        window->Show();
        // The clicks that follow aim at screen positions, so the window has to be up before it is
        // handed out.
        EXPECT_EQ(fRobot.WaitForIdle(), B_OK);
        return window;
    }

    // FindView needs the window's lock. The result is null for a failed lock, an unknown name and
    // a view of another class alike. The pointer is used after the unlock, so it holds only as
    // long as the window stays open.
    template <class View> View* Find(BWindow* window, const char* name) {
        View* view = nullptr;
        if (window->Lock()) {
            view = dynamic_cast<View*>(window->FindView(name));
            window->Unlock();
        }
        return view;
    }

    // Replaces the field's text as a user does: click, select all, type.
    void Type(BWindow* window, const char* field, const char* text) {
        // A failed ASSERT in this helper returns from the helper only; the calling test records
        // the failure and runs on.
        BTextControl* control = Find<BTextControl>(window, field);
        ASSERT_NE(control, nullptr) << field;
        ASSERT_EQ(fRobot.ClickView(control->TextView()), B_OK);
        // With everything selected, the next key replaces the old text instead of adding to it.
        ASSERT_EQ(fRobot.KeyPress("a", B_COMMAND_KEY), B_OK);
        // An empty text has no key to press and would leave the old value standing, so a backspace
        // deletes the selection instead.
        ASSERT_EQ(fRobot.KeyPress(*text ? text : "\b"), B_OK);
    }

    // Callers look at the window and the instance right after this, with no wait of their own. A
    // window pointer from before a successful Apply is stale, so tests open a new one.
    void Apply(BWindow* window) {
        BView* button = Find<BButton>(window, "Apply");
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(fRobot.ClickView(button), B_OK);
    }

    // Declared first and therefore destroyed last; the instance's code lives in this image, and
    // TearDown has already destroyed the instance by then.
    std::unique_ptr<LoadedImage> fImage;
    LoadedImage::Made fMade;
    Automation fRobot;
};

TEST_P(SettingsTest, TheViewHoldsTheInstancesSettings) {
    struct Case {
        int32 songLimit;
        // Wide enough for a value that the field cannot show whole: 4294967296 + 1500 =
        // 4294968796, whose low 32 bits are 1500.
        int64 timeLimit;
        uint32 color;
        const char* songText;
        const char* timeText;
    };
    // The time field shows the low 32 bits of the limit.
    const Case cases[] = {{0, 0, 0xFFFFFFFF, "0", "0"},
                          {3, (int64(1) << 32) + 1500, 0x11223344, "3", "1500"}};
    for (const Case& c : cases) {
        // The settings are written before the view is made, as this test checks what a new view
        // takes over from the instance.
        Locked(Instance(), [&](PluginWindow* instance) {
            instance->fSongLimit = c.songLimit;
            instance->fTimeLimit = c.timeLimit;
            instance->fColor = c.color;
        });
        BWindow* window = OpenSettings();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->Lock());
        BView* view = window->ChildAt(0);
        EXPECT_STREQ(view->Name(), "Configuration");
        EXPECT_EQ(view->Frame(), BRect(0, 0, 280, 140));
        EXPECT_EQ(view->ResizingMode(), 0u);
        EXPECT_EQ(view->Flags(), 0u);
        EXPECT_EQ(view->ViewColor(), make_color(40, 40, 100, 255));
        ASSERT_EQ(view->CountChildren(), 4);

        // Listed in child order: the loop matches entry i with ChildAt(i), so a change in the
        // order of the controls fails here too.
        struct Field {
            const char* name;
            const char* label;
            BRect frame;
            const char* text;
        };
        const Field fields[] = {{"File Change", "# of songs", BRect(5, 5, 175, 25), c.songText},
                                {"Time", "Milliseconds", BRect(5, 25, 175, 45), c.timeText}};
        for (int32 i = 0; i < 2; i++) {
            BTextControl* field = dynamic_cast<BTextControl*>(view->ChildAt(i));
            ASSERT_NE(field, nullptr) << i;
            EXPECT_STREQ(field->Name(), fields[i].name);
            EXPECT_STREQ(field->Label(), fields[i].label);
            EXPECT_EQ(field->Frame(), fields[i].frame);
            EXPECT_STREQ(field->Text(), fields[i].text);
            EXPECT_EQ(field->ResizingMode(), kTopLeft);
            EXPECT_EQ(field->Flags(), kControlFlags);
            // Typing notifies nobody; the limits reach the instance when "Apply" is pressed.
            EXPECT_EQ(field->Message(), nullptr);
        }

        BColorControl* colors = dynamic_cast<BColorControl*>(view->ChildAt(2));
        ASSERT_NE(colors, nullptr);
        EXPECT_STREQ(colors->Name(), "Color Box");
        EXPECT_EQ(colors->Frame().LeftTop(), BPoint(5, 50));
        EXPECT_EQ(colors->Layout(), B_CELLS_32x8);
        // Value() is signed, so 0xFFFFFFFF comes back as -1; the cast makes both sides comparable.
        EXPECT_EQ(uint32(colors->Value()), c.color);
        ASSERT_NE(colors->Message(), nullptr);
        EXPECT_EQ(colors->Message()->what, uint32(kColorMessage));
        // The message carries the control's own address, by which the instance can tell its open
        // view's control from a stray one.
        void* pointer = nullptr;
        EXPECT_EQ(colors->Message()->FindPointer("Color Box", &pointer), B_OK);
        EXPECT_EQ(pointer, colors);
        // The target is the instance, not the settings window, so a pick is handled in the
        // instance's thread.
        EXPECT_EQ(colors->Target(), Instance());

        BButton* apply = dynamic_cast<BButton*>(view->ChildAt(3));
        ASSERT_NE(apply, nullptr);
        EXPECT_STREQ(apply->Name(), "Apply");
        EXPECT_STREQ(apply->Label(), "Apply");
        EXPECT_EQ(apply->Frame(), BRect(100, 110, 150, 135));
        EXPECT_EQ(apply->ResizingMode(), kTopLeft);
        EXPECT_EQ(apply->Flags(), kControlFlags);
        ASSERT_NE(apply->Message(), nullptr);
        EXPECT_EQ(apply->Message()->what, uint32(kApplyMessage));
        // The view's address travels with the message, so an "Apply" that arrives late still names
        // the view it was meant for.
        EXPECT_EQ(apply->Message()->FindPointer("Config View", &pointer), B_OK);
        EXPECT_EQ(pointer, view);
        EXPECT_EQ(apply->Target(), Instance());
        // Released before the click, since the window's thread needs this lock to handle it.
        window->Unlock();

        // Apply closes it, so that the next case gets a fresh view.
        Apply(window);
        EXPECT_EQ(fRobot.FindWindow(kSettingsTitle), nullptr);
    }
}

// What the fields read as: the leading number, negatives as 0, the 32-bit
// range's end past it, 0 for nothing.
TEST_P(SettingsTest, ApplyTakesTheLimitsAsTyped) {
    // The same text is typed into both fields, so a single expected limit serves the 32-bit song
    // limit and the 64-bit time limit.
    struct Case {
        const char* typed;
        int32 limit;
    };
    const Case cases[] = {{"-5", 0},  {"12abc", 12}, {"99999999999", 2147483647},
                          {"", 0},    {"250", 250},  {"-99999999999", 0},
                          {"x12", 0}, {"  7", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both limits start at 1, a value no case expects, so even a result of 0 proves that Apply
        // wrote it.
        Locked(Instance(), [&](PluginWindow* instance) {
            instance->fSongLimit = 1;
            instance->fTimeLimit = 1;
        });
        BWindow* window = OpenSettings();
        ASSERT_NE(window, nullptr);
        Type(window, "File Change", c.typed);
        Type(window, "Time", c.typed);
        Apply(window);
        EXPECT_EQ(fRobot.FindWindow(kSettingsTitle), nullptr) << "Apply closes the window";
        Locked(Instance(), [&](PluginWindow* instance) {
            EXPECT_EQ(instance->fSongLimit, c.limit);
            EXPECT_EQ(instance->fTimeLimit, int64(c.limit));
            EXPECT_EQ(instance->fConfigView, nullptr);
        });
    }
}

// An unchanged limit keeps the turn going; a changed one starts it again.
TEST_P(SettingsTest, OnlyAChangedLimitRestartsTheTurn) {
    // Time moves only by Advance() from here on, which makes the exact elapsed times below
    // possible.
    DrivenClock clock;
    Locked(Instance(), [&](PluginWindow* instance) {
        instance->fSongLimit = 2;
        instance->fSongCount = 1;
        instance->fTimeLimit = 1000;
        instance->fTimer->Reset();
    });
    // The clock counts microseconds and the limit milliseconds: 700000 is 700 ms, still inside the
    // turn of 1000 ms.
    clock.Advance(700000);

    BWindow* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    Apply(window); // the same values as shown
    Locked(Instance(), [&](PluginWindow* instance) {
        EXPECT_EQ(instance->fSongCount, 1);
        EXPECT_EQ(instance->fTimer->ElapsedTime(), 700000);
    });

    window = OpenSettings();
    ASSERT_NE(window, nullptr);
    // Only the song limit changes, 2 to 3: the count falls from 1 to 0 while the timer keeps its
    // 700000.
    Type(window, "File Change", "3");
    Apply(window);
    Locked(Instance(), [&](PluginWindow* instance) {
        EXPECT_EQ(instance->fSongCount, 0);
        EXPECT_EQ(instance->fTimer->ElapsedTime(), 700000);
    });

    window = OpenSettings();
    ASSERT_NE(window, nullptr);
    // Now only the time limit changes, 1000 to 2000, and the timer goes back to 0. The song limit
    // of 3 from the step before has to survive.
    Type(window, "Time", "2000");
    Apply(window);
    Locked(Instance(), [&](PluginWindow* instance) {
        EXPECT_EQ(instance->fSongLimit, 3);
        EXPECT_EQ(instance->fTimeLimit, 2000);
        EXPECT_EQ(instance->fTimer->ElapsedTime(), 0);
    });
}

TEST_P(SettingsTest, AFreshViewShowsTheAppliedValues) {
    BWindow* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    Type(window, "File Change", "12");
    Type(window, "Time", "3400");
    Apply(window);
    window = OpenSettings();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(Find<BTextControl>(window, "File Change")->Text(), "12");
    EXPECT_STREQ(Find<BTextControl>(window, "Time")->Text(), "3400");
}

// A second request while a view is open gives none and brings the open
// window forward.
TEST_P(SettingsTest, OneSettingsViewAtATime) {
    BWindow* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    // Shown later than the settings window, it takes the front, so that the second request has
    // something to change.
    BWindow* other = new BWindow(BRect(150, 150, 500, 400), "Other", B_TITLED_WINDOW, 0);
    other->Show();
    ASSERT_EQ(fRobot.WaitForIdle(), B_OK);
    ASSERT_TRUE(window->Lock());
    EXPECT_FALSE(window->IsFront());
    window->Unlock();

    EXPECT_EQ(fMade.ops->configure(fMade.data), nullptr);
    ASSERT_EQ(fRobot.WaitForIdle(), B_OK);
    ASSERT_TRUE(window->Lock());
    EXPECT_TRUE(window->IsFront());
    window->Unlock();
    // This window belongs to the test, and the server stops only once every window is gone. Quit()
    // is called with the lock held and takes the window away, so no Unlock() follows.
    ASSERT_TRUE(other->Lock());
    other->Quit();
}

// Two "Apply" messages in the queue (a quick double click): the first closes
// the view, the second finds it gone and changes nothing.
TEST_P(SettingsTest, ASecondApplyForAViewAlreadyClosedChangesNothing) {
    BWindow* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    Type(window, "File Change", "4");
    BMessage apply;
    ASSERT_TRUE(window->Lock());
    // A copy, because the button and its message go away with the view when the first "Apply" is
    // handled. Find() locks the window again, which the same thread may do.
    apply = *Find<BButton>(window, "Apply")->Message();
    window->Unlock();
    // Holding the instance's lock keeps its thread from handling the first message before the
    // second one is queued.
    ASSERT_TRUE(Instance()->Lock());
    ASSERT_EQ(Instance()->PostMessage(&apply, Instance()), B_OK);
    ASSERT_EQ(Instance()->PostMessage(&apply, Instance()), B_OK);
    Instance()->Unlock();
    ASSERT_EQ(fRobot.WaitForIdle(), B_OK);
    EXPECT_EQ(fRobot.FindWindow(kSettingsTitle), nullptr);
    Locked(Instance(), [&](PluginWindow* instance) {
        EXPECT_EQ(instance->fSongLimit, 4);
        EXPECT_EQ(instance->fConfigView, nullptr);
    });
}

// The colour is taken as it is picked, from the open view's own control only.
TEST_P(SettingsTest, APickedColourIsTakenAtOnce) {
    BWindow* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    BColorControl* colors = Find<BColorControl>(window, "Color Box");
    ASSERT_NE(colors, nullptr);
    BPoint cell;
    ASSERT_TRUE(window->Lock());
    // The robot clicks in screen coordinates, so the cell's frame is converted first and its
    // middle taken, away from the borders.
    BRect frame = colors->ConvertToScreen(colors->Geometry().CellFrame(37));
    cell = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    window->Unlock();
    ASSERT_EQ(fRobot.Click(cell), B_OK);

    ASSERT_TRUE(window->Lock());
    const uint32 picked = uint32(colors->Value());
    window->Unlock();
    // Shows that the click changed the control at all; otherwise the comparison with the instance
    // could pass on the old white.
    EXPECT_NE(picked, 0xFFFFFFFFu);
    Locked(Instance(), [&](PluginWindow* instance) { EXPECT_EQ(instance->fColor, picked); });

    // A colour message naming another control, or none, is ignored.
    BMessage stray(kColorMessage);
    // A valid pointer, but to the window rather than to the open view's colour control.
    stray.AddPointer("Color Box", window);
    ASSERT_EQ(Instance()->PostMessage(&stray, Instance()), B_OK);
    BMessage empty(kColorMessage);
    ASSERT_EQ(Instance()->PostMessage(&empty, Instance()), B_OK);
    ASSERT_EQ(fRobot.WaitForIdle(), B_OK);
    Locked(Instance(), [&](PluginWindow* instance) { EXPECT_EQ(instance->fColor, picked); });
    // Picking never closes the view.
    EXPECT_EQ(fRobot.FindWindow(kSettingsTitle), window);
}

// The names reach LoadedImage through GetParam(), so both plug-ins have to pass the same tests.
INSTANTIATE_TEST_SUITE_P(Images, SettingsTest, ::testing::Values("bivane", "flarion"));

// bivane's scope in the own window: a frame of zeros is one line across row
// 128, in the colour picked before the frame.
TEST(SettingsScreenshot, ThePickedColourDrawsTheNextFrame) {
    LoadedImage image("bivane");
    ASSERT_GE(image.Image(), 0);
    LoadedImage::Made made = image.Instantiate();
    Automation robot;
    PluginWindow* instance = static_cast<PluginWindow*>(made.data);
    const std::vector<int16> zeros(512, 0);

    // Sends one silent frame through the window slot, takes a screenshot and returns the colour of
    // one dot on the line.
    auto line_colour = [&](const char* name) {
        EXPECT_EQ(
            made.ops->window_filter(made.data, zeros.data(), zeros.data(), int32(zeros.size()), nullptr), 0);
        EXPECT_EQ(robot.WaitForIdle(), B_OK);
        const std::string path = testing::TempDir() + name;
        EXPECT_EQ(robot.Screenshot(path.c_str()), B_OK);
        std::vector<uint8> rgb;
        int32 width = 0, height = 0;
        EXPECT_EQ(read_png_rgb24(path.c_str(), &rgb, &width, &height), B_OK);
        std::remove(path.c_str());
        BPoint dot(10, 128);
        EXPECT_TRUE(instance->Lock());
        dot = instance->ConvertToScreen(dot);
        instance->Unlock();
        // Three bytes per pixel, row after row: with a width of 640, the dot (110, 228) starts at
        // (228 * 640 + 110) * 3 = 438090. A picture too short for the dot gives black, which fails
        // the check for white.
        const size_t at = (size_t(dot.y) * size_t(width) + size_t(dot.x)) * 3;
        return rgb.size() > at + 2 ? make_color(rgb[at], rgb[at + 1], rgb[at + 2]) : make_color(0, 0, 0);
    };
    EXPECT_EQ(line_colour("before.png"), make_color(255, 255, 255));

    BView* view = made.ops->configure(made.data);
    ASSERT_NE(view, nullptr);
    // The size fits the 280 by 140 view. This window stays open during the second screenshot, so
    // its place must leave the sampled dot uncovered.
    BWindow* window = new BWindow(BRect(300, 420, 580, 560), kSettingsTitle, B_TITLED_WINDOW, B_NOT_CLOSABLE);
    window->AddChild(view);
    window->Show();
    ASSERT_EQ(robot.WaitForIdle(), B_OK);
    ASSERT_TRUE(window->Lock());
    BColorControl* colors = static_cast<BColorControl*>(window->FindView("Color Box"));
    BRect frame = colors->ConvertToScreen(colors->Geometry().CellFrame(100));
    window->Unlock();
    ASSERT_EQ(robot.Click(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2)), B_OK);
    ASSERT_TRUE(window->Lock());
    const rgb_color picked = colors->ValueAsColor();
    window->Unlock();

    // No "Apply" was pressed: the pick alone colours the next frame. Alpha is left out, as the
    // screenshot holds only red, green and blue.
    EXPECT_EQ(line_colour("after.png"), make_color(picked.red, picked.green, picked.blue));
    // Had the click picked white, the check above would pass without any change of colour.
    EXPECT_NE(picked, make_color(255, 255, 255));
    // Ends the instance and with it the settings window, which is still open here.
    image.Destroy(made);
    EXPECT_EQ(robot.WaitForIdle(), B_OK);
    EXPECT_EQ(robot.FindWindow(kSettingsTitle), nullptr);
    EXPECT_TRUE(eventually([] { return app_server_stop() == B_OK; }));
}

} // namespace
} // namespace shell_test
