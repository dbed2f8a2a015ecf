// The picture on the virtual screen: the cell grid of every split in every
// depth, written only into the engine window's visible part, and the picture
// following the frame buffer's format and size.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "platform/automation/Automation.h"
#include "platform/graphics/PixelFormat.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/Window.h"
#include "platform/server/AppServer.h"
#include "tests/engine/EngineTest.h"

namespace {

// A copy of the screen with three bytes a pixel and no padding between rows. In a shot 1024 wide,
// pixel (5, 2) starts at byte (2 * 1024 + 5) * 3 = 6159; At expects coordinates inside the shot.
struct Shot {
    std::vector<uint8> rgb;
    int32 width = 0;
    int32 height = 0;
    rgb_color At(int32 x, int32 y) const {
        const uint8* p = &rgb[(size_t(y) * width + x) * 3];
        return make_color(p[0], p[1], p[2]);
    }
};

// Alpha is left out, since a shot stores none.
bool same_rgb(rgb_color a, rgb_color b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Both edges belong to a BRect: one from 0 to 159 holds column 159 but not 160, and is 160 wide.
bool inside(BRect r, int32 x, int32 y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

class DirectOutputTest : public EngineTest {
protected:
    // Has to run before the first Host() call, as the server refuses a new configuration while a
    // window is open.
    void Configure(int32 width, int32 height, color_space space, int32 fullWidth = 0, int32 fullHeight = 0) {
        // Starting from the environment's settings keeps those that the test does not choose.
        server_config config = server_config_from_environment();
        config.width = width;
        config.height = height;
        config.space = space;
        config.fullScreenWidth = fullWidth;
        config.fullScreenHeight = fullHeight;
        ASSERT_EQ(app_server_configure(config), B_OK) << "a window is left from an earlier test";
    }
    void TearDown() override {
        // The order matters: the cover and the engine window must be closed before the server
        // takes its usual configuration back, or that call fails and the next test starts on the
        // wrong screen.
        fCover.reset();
        EngineTest::TearDown();
        fAutomation.reset();
        EXPECT_EQ(app_server_configure(server_config_from_environment()), B_OK);
    }

    Shot Screen() {
        Shot shot;
        EXPECT_EQ(fAutomation->ReadScreen(&shot.rgb, &shot.width, &shot.height), B_OK);
        return shot;
    }

    // Every cell of the split painted, and the picture copied.
    void PaintAllCells() {
        RecorderBehaviour behaviour;
        behaviour.paint = true;
        Recorder::Get().SetBehaviour(behaviour);
        // Fills every cell, not only those of the current split, so a later Split finds a painter
        // in each cell it shows.
        for (int32 cell = 0; cell < kCellCount; cell++)
            ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), cell, 0));
    }

    // A window in front of part of the engine window.
    void Cover(BRect frame) {
        BWindow* cover = new BWindow(frame, "Cover", B_TITLED_WINDOW, 0);
        cover->Show();
        fCover.reset(cover);
        // Only when the server is idle has the engine been told its smaller visible region; a
        // frame before that could be checked against the wrong clipping.
        ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
    }

    // Checks one copied frame: inside the visible part of the content area
    // (`content` less `hidden`), the n x n grid of painted cells pixel for
    // pixel; everywhere else the screen as `before` showed it.
    void ExpectGrid(const Shot& before, const Shot& after, BRect content, const std::vector<BRect>& hidden,
                    int32 mode, color_space space) {
        // The mode is the power of two of the cells along a side: mode 3 gives 1 << 3 = 8.
        const int32 shift = mode;
        const int32 n = 1 << shift;
        // Width() is right minus left, so one is added: 639 + 1 = 640 columns, shifted by 3, make
        // cells 80 wide. The shift drops a remainder.
        const int32 cw = (int32(content.Width()) + 1) >> shift;
        const int32 ch = (int32(content.Height()) + 1) >> shift;
        int32 wrong = 0;
        // Stops after ten wrong pixels, as a misplaced grid would otherwise report nearly the
        // whole screen.
        for (int32 y = 0; y < after.height && wrong < 10; y++) {
            for (int32 x = 0; x < after.width && wrong < 10; x++) {
                bool visible = inside(content, x, y);
                for (const BRect& r : hidden)
                    visible = visible && !inside(r, x, y);
                const int32 gx = x - int32(content.left), gy = y - int32(content.top);
                rgb_color expected = before.At(x, y);
                // Columns and rows beyond the whole cells are not drawn and must keep their old
                // colour. At 1366 wide in mode 3 the cells are 170 wide and cover 8 * 170 = 1360
                // columns.
                if (visible && gx < n * cw && gy < n * ch) {
                    // In mode 1 with cells of 320 x 240, the offset (330, 10) lies in cell 0 * 2 +
                    // 1 = 1, at (10, 10) within it.
                    const int32 cell = (gy / ch) * n + gx / cw;
                    // The expected colour goes through the screen's own pixel format, so it has
                    // lost the same precision as the drawn one.
                    expected = unpack_pixel(space, pattern_pixel(cell, gx % cw, gy % ch, space));
                }
                if (!same_rgb(after.At(x, y), expected)) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") in mode " << mode << " space " << space
                                  << (visible ? " (visible)" : " (not the engine's)");
                    wrong++;
                }
            }
        }
    }

    std::unique_ptr<Automation> fAutomation = std::make_unique<Automation>();
    // A window is closed by Quit, which needs the lock and also deletes the object, so the pointer
    // cannot use plain delete.
    struct WindowQuitter {
        void operator()(BWindow* window) const {
            if (window->Lock())
                window->Quit();
        }
    };
    std::unique_ptr<BWindow, WindowQuitter> fCover;
};

TEST_F(DirectOutputTest, TheCellGridsReachOnlyTheVisiblePartInEveryDepth) {
    for (color_space space : {B_CMAP8, B_RGB15, B_RGB16, B_RGB32}) {
        SCOPED_TRACE(space);
        // A depth is fixed by the server's configuration, so each one gets a new engine, new
        // painters and a new cover.
        Configure(1024, 768, space);
        PaintAllCells();
        EXPECT_EQ(FFTVisualInspector::Bitmap(Engine())->ColorSpace(), space);
        Cover(BRect(520, 330, 819, 529));
        const BRect content = Engine()->Frame();
        // The border and tab hide the engine's pixels too, so the cover's content frame alone
        // would be too small.
        const std::vector<BRect> hidden = {fAutomation->BorderFrame(fCover.get()),
                                           fAutomation->TabFrame(fCover.get())};
        for (int32 mode : {0, 1, 2, 3}) {
            Split(mode);
            ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
            // Taken after the split has settled, so the frame is the only change between the two
            // shots.
            const Shot before = Screen();
            ASSERT_EQ(Frame(), 0);
            ExpectGrid(before, Screen(), content, hidden, mode, space);
        }
        fCover.reset();
        // Both windows must be gone before the next round can configure the server.
        fHost.reset();
        ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
        Recorder::Get().Reset();
    }
}

TEST_F(DirectOutputTest, ANewFrameBufferFormatRemakesThePictureAndTellsTheCells) {
    Configure(1024, 768, B_RGB32);
    PaintAllCells();
    Split(1);
    ASSERT_EQ(Frame(), 0);
    // Drops the calls made by the adds and the split, so that what follows comes from the format
    // change alone.
    Recorder::Get().ClearCalls();
    // Changes the mode of the running server with the engine window open, which Configure cannot
    // do.
    ASSERT_EQ(app_server_set_screen_mode(1024, 768, B_RGB16), B_OK);
    ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
    BBitmap* bitmap = FFTVisualInspector::Bitmap(Engine());
    EXPECT_EQ(bitmap->ColorSpace(), B_RGB16);
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 639, 479));
    const auto told = Recorder::Get().Calls(Slot::ScreenModified);
    // The cells outside the 2 x 2 split are told as well, since a later split may show them in the
    // new format.
    ASSERT_EQ(told.size(), size_t(kCellCount));
    for (const RecordedCall& call : told) {
        EXPECT_EQ(call.space, B_RGB16);
        // The picture keeps its 640 x 480 pixels, and split 1 halves each side: 320 by 240.
        EXPECT_EQ(call.rect, BRect(0, 0, 319, 239));
        EXPECT_EQ(call.mode, 1);
    }
    const Shot before = Screen();
    ASSERT_EQ(Frame(), 0);
    ExpectGrid(before, Screen(), Engine()->Frame(), {}, 1, B_RGB16);
}

TEST_F(DirectOutputTest, FullScreenRemakesThePictureAtTheScreenSize) {
    struct Case {
        int32 width, height; // the full-screen mode
        int32 mode;
        BRect cell;
    };
    const Case cases[] = {
        {1024, 768, 3, BRect(0, 0, 127, 95)},
        {800, 600, 1, BRect(0, 0, 399, 299)},
        // Not a multiple of 8: cells of whole pixels; the last six columns stay
        // as they were.
        {1366, 768, 3, BRect(0, 0, 169, 95)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Configure(1024, 768, B_RGB32, c.width, c.height);
        PaintAllCells();
        // Set before going to full screen, so that the change tells the cells just once, with
        // their final size.
        Split(c.mode);
        Recorder::Get().ClearCalls();
        BMessage full(kFullScreenMessage);
        Post(&full);
        ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
        EXPECT_TRUE(Engine()->IsFullScreen());
        BBitmap* bitmap = FFTVisualInspector::Bitmap(Engine());
        EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, c.width - 1, c.height - 1));
        const auto told = Recorder::Get().Calls(Slot::ScreenModified);
        ASSERT_EQ(told.size(), size_t(kCellCount));
        for (const RecordedCall& call : told)
            EXPECT_EQ(call.rect, c.cell);
        // B_RGB32 takes 4 bytes a pixel, so a cell of 128 x 96 fills 49152 bytes.
        const uintptr_t cellBytes = uintptr_t(c.cell.right + 1) * uintptr_t(c.cell.bottom + 1) * 4;
        Recorder::Get().ClearCalls();
        const Shot before = Screen();
        ASSERT_EQ(Frame(), 0);
        // Cells lie one after another in the picture's memory, not side by side as on the screen:
        // with 49152 bytes each, cell 3 starts at 147456. Each plug-in must get the start of its
        // own block.
        for (const RecordedCall& call : Recorder::Get().Calls(Slot::Direct))
            EXPECT_EQ(call.bits, static_cast<uint8*>(bitmap->Bits()) + call.cell * cellBytes);
        ExpectGrid(before, Screen(), BRect(0, 0, c.width - 1, c.height - 1), {}, c.mode, B_RGB32);

        Recorder::Get().ClearCalls();
        // The same message goes back to the window, which remakes the picture at 640 x 480 and
        // tells every cell again.
        Post(&full);
        ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
        EXPECT_FALSE(Engine()->IsFullScreen());
        EXPECT_EQ(FFTVisualInspector::Bitmap(Engine())->Bounds(), BRect(0, 0, 639, 479));
        EXPECT_EQ(Recorder::Get().Calls(Slot::ScreenModified).size(), size_t(kCellCount));
        fHost.reset();
        ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
        Recorder::Get().Reset();
    }
}

// Hiding the window ends its direct connection and showing it starts a new one. With the format
// unchanged, neither may replace the picture: the pointer taken at the start has to stay the same.
TEST_F(DirectOutputTest, AHiddenWindowGetsNothingAndAShownOneResumesWithItsPicture) {
    Configure(1024, 768, B_RGB32);
    PaintAllCells();
    BBitmap* first = FFTVisualInspector::Bitmap(Engine());
    ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
    EXPECT_TRUE(FFTVisualInspector::Connected(Engine()));
    EXPECT_EQ(FFTVisualInspector::Bitmap(Engine()), first) << "a start with the picture's format keeps it";
    ASSERT_EQ(Frame(), 0);

    // Hide and Show are called from the test's thread, so the window is locked around them.
    ASSERT_TRUE(Engine()->Lock());
    Engine()->Hide();
    Engine()->Unlock();
    ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
    EXPECT_FALSE(FFTVisualInspector::Connected(Engine()));
    const Shot hidden = Screen();
    // A frame without a connection still succeeds; it just has nowhere to copy the picture.
    ASSERT_EQ(Frame(), 0);
    const Shot stillHidden = Screen();
    EXPECT_EQ(hidden.rgb, stillHidden.rgb) << "nothing written while stopped";

    ASSERT_TRUE(Engine()->Lock());
    Engine()->Show();
    Engine()->Unlock();
    ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
    EXPECT_TRUE(FFTVisualInspector::Connected(Engine()));
    EXPECT_EQ(FFTVisualInspector::Bitmap(Engine()), first);
    const Shot before = Screen();
    ASSERT_EQ(Frame(), 0);
    ExpectGrid(before, Screen(), Engine()->Frame(), {}, 0, B_RGB32);
}

TEST_F(DirectOutputTest, TheClipBlockIsKeptWhileTheNumberOfRectanglesStays) {
    Configure(1024, 768, B_RGB32);
    PaintAllCells();
    Cover(BRect(300, 250, 449, 349));
    const clipping_rect* block = FFTVisualInspector::ClipList(Engine());
    const int32 count = FFTVisualInspector::ClipCount(Engine());
    // The cover has to break the visible region into several rectangles, or the test would say
    // nothing about a list.
    ASSERT_GT(count, 1);
    // Moves the cover by 20 and 10 pixels, which shifts the rectangles around it but leaves their
    // number alone.
    ASSERT_EQ(fAutomation->MoveWindow("Cover", 320, 260), B_OK);
    ASSERT_EQ(FFTVisualInspector::ClipCount(Engine()), count) << "the same shape of visible region";
    // The same address shows that the list was reused; the frame below shows that its contents are
    // the new ones, with the picture kept off the cover's new place.
    EXPECT_EQ(FFTVisualInspector::ClipList(Engine()), block);

    const BRect content = Engine()->Frame();
    const std::vector<BRect> hidden = {fAutomation->BorderFrame(fCover.get()),
                                       fAutomation->TabFrame(fCover.get())};
    const Shot before = Screen();
    ASSERT_EQ(Frame(), 0);
    ExpectGrid(before, Screen(), content, hidden, 0, B_RGB32);

    fCover.reset();
    ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
    EXPECT_EQ(FFTVisualInspector::ClipCount(Engine()), 1) << "all of it visible again";
}

// No frame comes while the player is paused: whatever covered part of the
// window must give way to the picture as soon as it goes.
// The connection thread takes the data lock only to remake or copy the
// picture, with no frame in progress: a block that arrives meanwhile waits for
// it and is drawn, rather than being dropped (a plug-in's add shows the window,
// and its first frame would be lost).
TEST_F(DirectOutputTest, ABlockMeetingAPictureChangeWaitsForItAndIsDrawn) {
    Configure(1024, 768, B_RGB32);
    PaintAllCells();
    Split(0);
    ASSERT_EQ(Frame(), 0);
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    // Only the first cell told may stop the change: exchange gives true once, and a promise can be
    // set only once.
    std::atomic<bool> first{true};
    RecorderBehaviour behaviour;
    behaviour.paint = true;
    behaviour.inScreenModified = [&](const RecordedCall&) {
        if (first.exchange(false)) {
            entered.set_value();
            released.wait();
        }
    };
    Recorder::Get().SetBehaviour(behaviour);
    Recorder::Get().ClearCalls();
    // The new format remakes the picture on the connection thread, under the
    // data lock; the first cell told holds it there.
    auto modeChange =
        std::async(std::launch::async, [] { return app_server_set_screen_mode(1024, 768, B_RGB16); });
    // From here on the connection thread is inside the first screen_modified call and holds the
    // data lock.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // Calls Filter directly, because Frame first waits for an idle server, and the server cannot
    // become idle while the mode change is held.
    auto block = std::async(std::launch::async, [&] { return Host().Filter(test_block(64)); });
    // Let the block meet the held lock before the change goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(Recorder::Get().Calls(Slot::Direct).empty()) << "a frame drawn while the picture changed";
    // Lets the change finish and give up the lock; the waiting block can then draw into the new
    // picture.
    release.set_value();
    ASSERT_EQ(block.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(block.get(), 0);
    EXPECT_EQ(modeChange.get(), B_OK);
    const auto drawn = Recorder::Get().Calls(Slot::Direct);
    // Split 0 shows one cell, so a block that was drawn leaves exactly one direct call.
    ASSERT_EQ(drawn.size(), size_t(1)) << "the block was dropped";
    EXPECT_EQ(drawn[0].count, 64);
    EXPECT_EQ(FFTVisualInspector::Bitmap(Engine())->ColorSpace(), B_RGB16);
}

TEST_F(DirectOutputTest, AnUncoveredPartShowsThePictureWithoutWaitingForAFrame) {
    Configure(1024, 768, B_RGB32);
    PaintAllCells();
    Split(1);
    ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
    ASSERT_EQ(Frame(), 0);
    const BRect content = Engine()->Frame();
    // Where both covers open, well within the window. The name hides the function inside() for the
    // rest of this test.
    const BPoint inside(content.left + 150, content.top + 120);
    struct Case {
        const char* what;
        std::function<void()> open, close;
    };
    BPopUpMenu menu("Choices", false, false);
    for (const char* label : {"First choice", "Second choice", "Third choice"})
        menu.AddItem(new BMenuItem(label, nullptr));
    // Declared outside the cases because open starts the menu and close collects its result.
    std::future<BMenuItem*> picked;
    const Case cases[] = {
        {"a pop-up menu",
         [&] {
             // Go returns only when the menu closes, so it runs on a thread of its own while the
             // test goes on.
             picked = std::async(std::launch::async, [&] { return menu.Go(inside); });
             // Go opens its window on its own thread: wait until it is there.
             auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             while (fAutomation->FindWindow("Choices") == nullptr &&
                    std::chrono::steady_clock::now() < giveUp)
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
         },
         [&] {
             // Escape closes it; pressed until Go has returned, so that a
             // failure cannot leave the test waiting for the menu for ever.
             for (int i = 0; i < 100; i++) {
                 fAutomation->KeyPress("\x1b");
                 // Up to 100 presses with 300 ms after each give the menu about 30 seconds to
                 // close.
                 if (picked.wait_for(std::chrono::milliseconds(300)) == std::future_status::ready)
                     break;
             }
             ASSERT_EQ(picked.wait_for(std::chrono::seconds(0)), std::future_status::ready);
             // Escape picks no item, so Go returns null.
             EXPECT_EQ(picked.get(), nullptr);
         }},
        {"a window", [&] { Cover(BRect(inside.x, inside.y, inside.x + 199, inside.y + 99)); },
         [&] { fCover.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Shot before = Screen();
        c.open();
        ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
        // Without this check a cover that never appeared would let the comparison below pass.
        EXPECT_NE(Screen().rgb, before.rgb) << "nothing covered the engine window";
        c.close();
        ASSERT_EQ(fAutomation->WaitForIdle(), B_OK);
        // No frame was sent since the first shot, so equal pixels mean that the uncovered part was
        // filled from the finished picture.
        const Shot after = Screen();
        int32 wrong = 0;
        // Compares the content area only, edges included; what lies around it is not the engine's
        // to restore.
        for (int32 y = int32(content.top); y <= int32(content.bottom); y++)
            for (int32 x = int32(content.left); x <= int32(content.right); x++)
                wrong += same_rgb(before.At(x, y), after.At(x, y)) ? 0 : 1;
        EXPECT_EQ(wrong, 0) << "pixels of the engine window not its picture after the cover went";
    }
}

} // namespace
