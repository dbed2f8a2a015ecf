// The SDK shell's settings view, through the configure slot of the images
// built on it, shown in a window as the control panel shows it and used
// through automation: the visual's own fields after the shell's, a refused
// "Apply" that keeps the view, what was typed and the settings as they were,
// and an accepted one that takes everything and closes the view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Automation.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/Window.h"
#include "platform/server/AppServer.h"
#include "tests/plugins/shell/loaded_image.h"
#include "tests/support/Wait.h"

namespace {

using shell_test::LoadedImage;

constexpr char kSettingsTitle[] = "Settings";

struct Image {
    const char* file;
    std::vector<const char*> fields; // the visual's own, after "File Change" and "Time"
    const char* badField;
    const char* badText;
    const char* goodText;
};

class ShellSettingsTest : public ::testing::TestWithParam<Image> {
protected:
    void SetUp() override {
        fImage = std::make_unique<LoadedImage>(GetParam().file);
        ASSERT_GE(fImage->Image(), 0) << shell_test::PluginPath(GetParam().file);
        fMade = fImage->Instantiate();
        ASSERT_NE(fMade.ops, nullptr);
        ASSERT_NE(fMade.ops->configure, nullptr);
    }
    void TearDown() override {
        if (fMade.ops)
            fImage->Destroy(fMade);
        EXPECT_EQ(fRobot.WaitForIdle(), B_OK);
        EXPECT_EQ(fRobot.FindWindow(kSettingsTitle), nullptr)
            << "the instance's end quits its settings window";
        EXPECT_TRUE(eventually([] { return app_server_stop() == B_OK; }));
    }

    BWindow* OpenSettings() {
        BView* view = fMade.ops->configure(fMade.data);
        if (!view)
            return nullptr;
        BRect frame = view->Bounds();
        frame.OffsetTo(200, 200);
        BWindow* window = new BWindow(frame, kSettingsTitle, B_TITLED_WINDOW, B_NOT_CLOSABLE);
        window->AddChild(view);
        window->Show();
        EXPECT_EQ(fRobot.WaitForIdle(), B_OK);
        return window;
    }

    std::string Text(BWindow* window, const char* name) {
        std::string text = "(none)";
        if (window->Lock()) {
            if (BTextControl* field = dynamic_cast<BTextControl*>(window->FindView(name)))
                text = field->Text();
            window->Unlock();
        }
        return text;
    }

    void Type(BWindow* window, const char* name, const char* text) {
        BTextControl* field = nullptr;
        if (window->Lock()) {
            field = dynamic_cast<BTextControl*>(window->FindView(name));
            window->Unlock();
        }
        ASSERT_NE(field, nullptr) << name;
        ASSERT_EQ(fRobot.ClickView(field->TextView()), B_OK);
        ASSERT_EQ(fRobot.KeyPress("a", B_COMMAND_KEY), B_OK);
        ASSERT_EQ(fRobot.KeyPress(*text ? text : "\b"), B_OK);
    }

    void Apply(BWindow* window) {
        BView* button = nullptr;
        if (window->Lock()) {
            button = dynamic_cast<BButton*>(window->FindView("Apply"));
            window->Unlock();
        }
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(fRobot.ClickView(button), B_OK);
        EXPECT_EQ(fRobot.WaitForIdle(), B_OK);
    }

    std::unique_ptr<LoadedImage> fImage;
    LoadedImage::Made fMade;
    Automation fRobot;
};

TEST_P(ShellSettingsTest, TheVisualsFieldsFollowTheShells) {
    BWindow* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text(window, "File Change"), "0");
    EXPECT_EQ(Text(window, "Time"), "0");
    for (const char* field : GetParam().fields)
        EXPECT_NE(Text(window, field), "(none)") << field;
    // One view at a time: a second configure brings the open one forward.
    EXPECT_EQ(fMade.ops->configure(fMade.data), nullptr);
    Apply(window);
    EXPECT_EQ(fRobot.FindWindow(kSettingsTitle), nullptr);
}

TEST_P(ShellSettingsTest, ABadSettingIsRefusedInTheViewAndChangesNothing) {
    const Image& image = GetParam();
    BWindow* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    const std::string before = Text(window, image.badField);
    Type(window, "File Change", "3");
    Type(window, image.badField, image.badText);
    Apply(window);
    // Still open, with what was typed.
    ASSERT_EQ(fRobot.FindWindow(kSettingsTitle), window);
    EXPECT_EQ(Text(window, image.badField), image.badText);
    EXPECT_EQ(Text(window, "File Change"), "3");
    // Mended, it is taken and the view closes.
    Type(window, image.badField, image.goodText);
    Apply(window);
    EXPECT_EQ(fRobot.FindWindow(kSettingsTitle), nullptr);
    BWindow* again = OpenSettings();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Text(again, image.badField), image.goodText);
    EXPECT_EQ(Text(again, "File Change"), "3");
    EXPECT_NE(before, image.goodText);
    Apply(again);
}

TEST_P(ShellSettingsTest, ARefusedApplyKeepsTheOldSettings) {
    const Image& image = GetParam();
    BWindow* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    const std::string before = Text(window, image.badField);
    Type(window, "Time", "5000");
    Type(window, image.badField, image.badText);
    Apply(window);
    ASSERT_EQ(fRobot.FindWindow(kSettingsTitle), window);
    // The instance ends with the view open; a new instance shows the defaults,
    // and this one's refused values reached nothing: reopening is refused while
    // it is open, so read them from a fresh view after destroying it.
    fImage->Destroy(fMade);
    EXPECT_EQ(fRobot.WaitForIdle(), B_OK);
    EXPECT_EQ(fRobot.FindWindow(kSettingsTitle), nullptr);
    fMade = fImage->Instantiate();
    ASSERT_NE(fMade.ops, nullptr);
    BWindow* fresh = OpenSettings();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Text(fresh, "Time"), "0");
    EXPECT_EQ(Text(fresh, image.badField), before);
    Apply(fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Visuals, ShellSettingsTest,
    ::testing::Values(
        Image{"spectrum", {"Bands", "Weighting", "Range", "Smoothing", "Peak fall"}, "Range", "0", "60"},
        Image{"spectrum", {}, "Bands", "1/5", "1/6"}, Image{"spectrum", {}, "Weighting", "B", "A"},
        Image{"spectrogram", {"Colours", "Top", "Range"}, "Range", "0", "50"},
        Image{"spectrogram", {}, "Colours", "inferno", "viridis"},
        Image{"loudness", {"Target"}, "Target", "-20", "-14"}));

} // namespace
