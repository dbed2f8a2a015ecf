// bivane and flarion as the engine sees them: loaded from "FFT Plugins" and
// driven only through get_plugin_list, the descriptor and the table.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>

#include "platform/automation/Automation.h"
#include "platform/interface/Alert.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "tests/plugins/shell/loaded_image.h"
#include "tests/plugins/shell/shell_test_support.h"

namespace shell_test {
namespace {

// The values in which the two images differ. Each test of the suite runs once per image and takes
// its expectations from here, so a test body needs no branch on the image.
struct ImageCase {
    const char* image;
    const char* id;
    const char* name;
    // True if each window_filter call shows the window, false if only a call that finds it hidden
    // does.
    bool showsOnEveryFrame;
    // The main pair belongs to the alert of the image started as a program, the about pair to the
    // alert of the descriptor's about function.
    const char* mainTitle;
    const char* mainText;
    const char* aboutTitle;
    const char* aboutText;
    // googletest finds this by argument lookup and prints the image's name for a failed case
    // instead of the raw bytes of the struct.
    friend void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.image; }
};

const ImageCase kImages[] = {
    {"bivane", "fft-vivodadidid", "Bivane", true, "About Bivane", "Plugin for SoundPlay.",
     "About VivodaDidid FFT", "VivodaDidid plugin for FFT Plugin."},
    {"flarion", "fft-flarion", "Flarion", false, "About Flarion", "Flarion plugin for SoundPlay.",
     "About Flarion FFT", "Flarion plugin for FFT Plugin."},
};

class ImageEntriesTest : public ::testing::TestWithParam<ImageCase> {
protected:
    // Each test loads the image for itself. A failed ASSERT here makes googletest skip the test
    // body, so the bodies use the descriptor without checking it again.
    void SetUp() override {
        fLoaded = std::make_unique<LoadedImage>(GetParam().image);
        ASSERT_GE(fLoaded->Image(), 0) << PluginPath(GetParam().image);
        ASSERT_NE(fLoaded->Descriptor(), nullptr);
    }
    // The data pointer that the engine passes back to the table's functions is the instance's
    // window itself, which lets the tests look inside.
    static PluginWindow* Window(const LoadedImage::Made& made) {
        return static_cast<PluginWindow*>(made.data);
    }

    std::unique_ptr<LoadedImage> fLoaded;
};

TEST_P(ImageEntriesTest, OneDescriptorWithTheImagesValues) {
    plugin_descriptor** list = fLoaded->List();
    EXPECT_EQ(list[1], nullptr) << "exactly one descriptor, then the null";
    const plugin_descriptor& d = *list[0];
    EXPECT_EQ(d.magic, 0x64657363u);
    EXPECT_EQ(d.descriptor_version, 3);
    EXPECT_STREQ(d.id, GetParam().id);
    EXPECT_EQ(d.plugin_version, 1);
    EXPECT_EQ(d.flags, 4u);
    EXPECT_STREQ(d.name, GetParam().name);
    // A credit line and a contact line, each ended by a line feed.
    const std::string about = d.about_text;
    // Two lines of at least one character, each with its line feed, need four characters. The
    // check also keeps back and front below from being called on an empty string.
    ASSERT_GE(about.size(), 4u);
    EXPECT_EQ(std::count(about.begin(), about.end(), '\n'), 2);
    EXPECT_EQ(about.back(), '\n');
    EXPECT_NE(about.front(), '\n');
    EXPECT_NE(d.about, nullptr);
    // The descriptor offers no settings; they belong to an instance and are reached through
    // configure in the table.
    EXPECT_EQ(d.configure, nullptr);
    EXPECT_NE(d.instantiate, nullptr);
    EXPECT_NE(d.destroy, nullptr);
}

// Both instances exist at the same time, so equal table pointers mean one shared table, while the
// different data pointers keep the instances apart.
TEST_P(ImageEntriesTest, EveryInstanceGetsTheOneTable) {
    LoadedImage::Made a = fLoaded->Instantiate();
    LoadedImage::Made b = fLoaded->Instantiate();
    ASSERT_NE(a.ops, nullptr);
    EXPECT_EQ(a.ops, b.ops);
    EXPECT_NE(a.data, b.data);
    const visual_ops& ops = *a.ops;
    EXPECT_EQ(ops.magic, 0x76697375u);
    EXPECT_EQ(ops.ops_version, 3);
    EXPECT_NE(ops.file_changed, nullptr);
    // With no filter, an instance gets its frames through window_filter for its own window or
    // through direct for a cell.
    EXPECT_EQ(ops.filter, nullptr);
    EXPECT_NE(ops.configure, nullptr);
    EXPECT_EQ(ops.reserved5, nullptr);
    EXPECT_EQ(ops.reserved6, nullptr);
    EXPECT_EQ(ops.reserved7, nullptr);
    EXPECT_NE(ops.screen_modified, nullptr);
    EXPECT_EQ(ops.restart, nullptr);
    EXPECT_NE(ops.window_filter, nullptr);
    EXPECT_NE(ops.direct, nullptr);
    fLoaded->Destroy(a);
    fLoaded->Destroy(b);
}

TEST_P(ImageEntriesTest, AnInstanceIsAHiddenWindowWithItsPictureView) {
    LoadedImage::Made made = fLoaded->Instantiate();
    PluginWindow* window = Window(made);
    // The window's thread is already running, so its state and its view are read under the lock.
    ASSERT_TRUE(window->Lock());
    EXPECT_TRUE(window->IsHidden());
    EXPECT_STREQ(window->Title(), "VivodaDidid");
    // The edges of a BRect are inclusive: 200 to 455 is 256 pixels, the same size as the view and
    // the bitmap below.
    EXPECT_EQ(window->Frame(), BRect(200, 100, 455, 355));
    EXPECT_EQ(window->Type(), B_TITLED_WINDOW);
    EXPECT_EQ(window->Flags(), uint32(B_NOT_RESIZABLE | B_NOT_ZOOMABLE));
    EXPECT_EQ(window->Workspaces(), B_CURRENT_WORKSPACE);
    BView* view = window->FindView("view");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, window->fView);
    EXPECT_EQ(view->Frame(), BRect(0, 0, 255, 255));
    EXPECT_EQ(view->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
    EXPECT_EQ(view->Flags(), 0u);
    EXPECT_EQ(view->ViewColor(), B_TRANSPARENT_COLOR);
    EXPECT_EQ(view->HighColor(), make_color(255, 255, 255, 255));
    BFont font;
    view->GetFont(&font);
    EXPECT_EQ(font.Size(), 20);
    EXPECT_EQ(window->fWindowBitmap->Bounds(), BRect(0, 0, 255, 255));
    EXPECT_EQ(window->fWindowBitmap->ColorSpace(), B_CMAP8);
    // One byte per pixel in B_CMAP8: 256 * 256 = 65536, so the rows have no padding and can be
    // compared as one run of bytes.
    EXPECT_EQ(window->fWindowBitmap->BitsLength(), 65536);
    EXPECT_FALSE(window->fWindowBitmap->AcceptsViews());
    EXPECT_STREQ(window->fTimer->Name(), "timer");
    EXPECT_TRUE(window->fAlive);
    EXPECT_FALSE(window->fYielded);
    // Right and bottom lie before left and top, so the rectangle is empty: the instance has no
    // cell until screen_modified gives it one.
    EXPECT_EQ(window->fCellRect, BRect(0, 0, -1, -1));
    EXPECT_EQ(window->fColorSpace, B_NO_COLOR_SPACE);
    EXPECT_EQ(window->fColor, 0xFFFFFFFFu);
    EXPECT_EQ(window->fTimeLimit, 0);
    EXPECT_EQ(window->fSongLimit, 0);
    EXPECT_EQ(window->fSongCount, 0);
    EXPECT_EQ(window->fConfigView, nullptr);
    window->Unlock();
    fLoaded->Destroy(made);
}

TEST_P(ImageEntriesTest, ScreenModifiedGivesTheCellDirectDrawsInto) {
    LoadedImage::Made made = fLoaded->Instantiate();
    const std::vector<int16> frame = LevelFrame(1200);
    // One row more than the 40 x 30 cell, filled with a marker, so that writing past the last row
    // is noticed.
    std::vector<uint32> cell(40 * 31, 0x55555555u);
    EXPECT_EQ(
        made.ops->direct(made.data, cell.data(), frame.data(), frame.data(), int32(frame.size()), nullptr),
        B_ERROR)
        << "no cell yet";
    // Inclusive edges again: 0 to 39 and 0 to 29 make 40 x 30 pixels, 1200 of the 1240 in the
    // buffer.
    EXPECT_EQ(made.ops->screen_modified(made.data, BRect(0, 0, 39, 29), B_RGB32, 1, 5), B_OK);
    EXPECT_EQ(
        made.ops->direct(made.data, cell.data(), frame.data(), frame.data(), int32(frame.size()), nullptr),
        B_OK);
    // The background has to be written too: a pixel that still holds the marker was left out.
    for (size_t i = 0; i < 40 * 30; i++)
        ASSERT_NE(cell[i], 0x55555555u) << "pixel " << i << " of the 40 x 30 cell";
    for (size_t i = 40 * 30; i < cell.size(); i++)
        ASSERT_EQ(cell[i], 0x55555555u) << "past the cell";
    fLoaded->Destroy(made);
}

TEST_P(ImageEntriesTest, FileChangedCountsTheSongAndTitlesTheWindow) {
    LoadedImage::Made made = fLoaded->Instantiate();
    char first[] = "/music/one.flac";
    char second[] = "/music/two.ogg";
    made.ops->file_changed(made.data, first);
    made.ops->file_changed(made.data, second);
    PluginWindow* window = Window(made);
    ASSERT_TRUE(window->Lock());
    // The title is that of the last song, while the count adds up both, although no frame ran in
    // between.
    EXPECT_STREQ(window->Title(), "/music/two.ogg");
    EXPECT_EQ(window->fSongCount, 2);
    window->Unlock();
    fLoaded->Destroy(made);
}

// The view itself is tested with the settings tests; here only the slot: one
// view per instance at a time.
TEST_P(ImageEntriesTest, TheInstanceOffersOneSettingsViewAtATime) {
    LoadedImage::Made made = fLoaded->Instantiate();
    BView* view = made.ops->configure(made.data);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->Name(), "Configuration");
    // The first view still exists, so the slot is taken and the second request gets null.
    EXPECT_EQ(made.ops->configure(made.data), nullptr);
    // The instance ends before its view. Destroy must leave the view alone here, or the delete
    // below would free it a second time.
    fLoaded->Destroy(made);
    delete view; // in no window, so the instance's end left it to its caller
}

// bivane shows its window on every frame, flarion only while it is hidden: after
// three frames one Hide hides flarion's window, but not bivane's, whose three
// Show calls it only partly undoes.
TEST_P(ImageEntriesTest, WindowFilterShowsTheWindowAsTheImageWants) {
    LoadedImage::Made made = fLoaded->Instantiate();
    PluginWindow* window = Window(made);
    const std::vector<int16> frame = LevelFrame(10);
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(
            made.ops->window_filter(made.data, frame.data(), frame.data(), int32(frame.size()), nullptr),
            B_OK);
    ASSERT_TRUE(window->Lock());
    EXPECT_FALSE(window->IsHidden());
    window->Hide();
    // One check covers both images: after the Hide, bivane's window must still be visible and
    // flarion's must be hidden.
    EXPECT_EQ(window->IsHidden(), !GetParam().showsOnEveryFrame);
    window->Unlock();
    fLoaded->Destroy(made);
}

TEST_P(ImageEntriesTest, DestroyEndsTheWindow) {
    LoadedImage::Made made = fLoaded->Instantiate();
    // Taken while the window exists; after the destroy the pointer serves only for the lookup and
    // is not followed.
    BLooper* looper = Window(made);
    ASSERT_TRUE(BLooper::IsValid(looper));
    fLoaded->Destroy(made);
    EXPECT_FALSE(BLooper::IsValid(looper));
}

// The descriptor's about shows an information alert and returns when its one
// button is pressed.
TEST_P(ImageEntriesTest, AboutShowsItsAlertUntilOkIsPressed) {
    Automation automation;
    // Holds -2 until about returns, which tells a waiting call from one that has ended with any
    // other result.
    std::atomic<int32> result{-2};
    // about blocks until the button is pressed, so it runs on its own thread while this one finds
    // the alert and presses it.
    std::thread shower([&] { result = fLoaded->Descriptor()->about(); });
    BWindow* window = nullptr;
    // EXPECT, not ASSERT: returning early would destroy a thread that was not joined, and that
    // terminates the whole program.
    EXPECT_TRUE(
        eventually([&] { return (window = automation.FindWindow(GetParam().aboutTitle)) != nullptr; }));
    if (window && BLooper::LockLooper(window)) {
        BAlert* alert = dynamic_cast<BAlert*>(window);
        EXPECT_NE(alert, nullptr);
        if (alert) {
            const std::string text = alert->Text();
            // A search limited to position 0 tests for a prefix: the text must begin with the
            // image's own line, and whatever follows it is not compared.
            EXPECT_EQ(text.rfind(std::string(GetParam().aboutText) + "\n", 0), 0u) << text;
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "the contact line follows";
            EXPECT_EQ(text.back(), '\n');
            EXPECT_EQ(alert->Type(), B_INFO_ALERT);
            EXPECT_EQ(alert->Feel(), B_NORMAL_WINDOW_FEEL);
            EXPECT_EQ(alert->CountButtons(), 1);
            EXPECT_STREQ(alert->ButtonLabel(0), "OK");
        }
        // The lock is released before the click, because the alert's thread needs it to handle the
        // click and end the wait.
        window->Unlock();
        EXPECT_EQ(automation.ClickView(automation.FindViewByLabel(window, "OK")), B_OK);
    }
    EXPECT_TRUE(eventually([&] { return result.load() != -2; })) << "about is still waiting";
    if (result.load() == -2)
        automation.KeyPress("\n"); // the front alert's default button, so that the thread can be joined
    // The thread uses result and fLoaded, so it has to end before the test does.
    shower.join();
    EXPECT_EQ(result.load(), 0);
}

// Started as a program the image shows its about alert and ends with 0; with no
// terminal and no display the alert prints itself and answers at once.
TEST_P(ImageEntriesTest, StartedAsAProgramItShowsItsAboutAlert) {
    // Appended, not "'" + a temporary: GCC 12 at -O3 takes that for an
    // overlapping copy (-Wrestrict, a false positive in its string code).
    std::string command = "'";
    // The quotes keep a path with spaces, such as the "FFT Plugins" folder, in one piece for the
    // shell. The pipe carries only standard output, so the error output is joined to it.
    command += PluginPath(GetParam().image) + "' </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    // Reads until fread returns 0, when the program has closed its output. Reading everything
    // before pclose keeps the program from blocking on a full pipe.
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code. The code may be taken from it only if the
    // program ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find(GetParam().mainTitle), std::string::npos) << output;
    EXPECT_NE(output.find(GetParam().mainText), std::string::npos) << output;
    EXPECT_NE(output.find("OK"), std::string::npos) << output;
}

// The image's name ends each test's name, so a failure shows at once which of the two it concerns.
INSTANTIATE_TEST_SUITE_P(Images, ImageEntriesTest, ::testing::ValuesIn(kImages),
                         [](const auto& info) { return std::string(info.param.image); });

} // namespace
} // namespace shell_test
