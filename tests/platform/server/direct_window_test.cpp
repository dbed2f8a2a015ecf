/*
 * Follows the connection between the server and a direct window through covering, moving, hiding,
 * quitting, full screen and mode changes. The tests show a RecordingDirectWindow, wait for its
 * start call, change something, and compare the newest recorded call or the order of logged events
 * with what the change should cause. DirectConnected runs on a thread of its own, so a test has to
 * wait for a condition or for the server to be idle before it reads the record. The last test also
 * writes pixels through the clip list and checks them in a screenshot.
 */
#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/graphics/PixelFormat.h"
#include "platform/graphics/PngWriter.h"
#include "platform/interface/Screen.h"
#include "tests/platform/server/direct_fixture.h"

namespace {

const BRect kDirectFrame(100, 100, 419, 339); // 320 x 240

// Stricter than covering the same area: a full window split into two rectangles fails.
bool is_full(const DirectCall& call, BRect frame) {
    return call.clip.size() == 1 && call.clip[0] == pixels_of(frame);
}

// The pixels of `content` not covered by `covers`, checked one by one against
// the clip list (each visible pixel in exactly one rectangle, no other pixel
// in any), independently of the server's own region arithmetic.
::testing::AssertionResult clip_matches(const std::vector<clipping_rect>& clip, BRect content,
                                        const std::vector<BRect>& covers) {
    // The scan goes two pixels beyond the content on each side, so a rectangle that sticks out of
    // the window is found as well.
    const clipping_rect c = pixels_of(content);
    for (int32 y = c.top - 2; y <= c.bottom + 2; y++) {
        for (int32 x = c.left - 2; x <= c.right + 2; x++) {
            bool visible = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
            for (const BRect& cover : covers) {
                // An invalid rectangle stands for no cover and hides nothing.
                if (cover.IsValid() && cover.Contains(BPoint(float(x), float(y))))
                    visible = false;
            }
            int hits = 0;
            // Counting the rectangles, instead of stopping at the first match, also finds
            // overlaps: a visible pixel held by two of them gives 2 where 1 is expected.
            for (const clipping_rect& r : clip)
                hits += x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
            if (hits != (visible ? 1 : 0))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is in " << hits
                                                     << " clip rectangles, expected " << (visible ? 1 : 0);
        }
    }
    return ::testing::AssertionSuccess();
}

class DirectWindowTest : public ServerTest {
protected:
    // Returns once the start call has been recorded, so callers can use Last at once. The caller
    // has to quit the window.
    RecordingDirectWindow* ShowDirect(BRect frame = kDirectFrame) {
        auto* window = new RecordingDirectWindow(frame);
        window->Show();
        // EXPECT is used because gtest's ASSERT macros return without a value and do not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(window->WaitFor([](const DirectCall& c) { return mode_of(c) == B_DIRECT_START; }));
        return window;
    }
};

TEST_F(DirectWindowTest, ClipListFollowsTheWindowInFrontAndItsDecoration) {
    RecordingDirectWindow* direct = ShowDirect();
    DirectCall start = direct->Last();
    EXPECT_TRUE(is_full(start, kDirectFrame));
    EXPECT_EQ(start.bounds, pixels_of(kDirectFrame));
    // The hook runs neither on the test's thread nor on the window's own looper thread.
    EXPECT_NE(start.thread, find_thread(nullptr));
    EXPECT_NE(start.thread, direct->Thread());

    auto* cover = new BWindow(BRect(200, 150, 349, 249), "Cover", B_TITLED_WINDOW, 0);
    cover->Show();
    // The cover lies inside the direct window, and the area around a hole cannot be one rectangle.
    // The wait for idle that follows lets the last of the calls caused by showing the cover arrive
    // before the list is compared.
    ASSERT_TRUE(direct->WaitFor([](const DirectCall& c) { return c.clip.size() > 1; }));
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    DirectCall covered = direct->Last();
    EXPECT_EQ(mode_of(covered), B_DIRECT_MODIFY);
    EXPECT_TRUE(covered.state & B_CLIPPING_MODIFIED);
    EXPECT_TRUE(disjoint(covered.clip));
    EXPECT_TRUE(clip_matches(covered.clip, kDirectFrame,
                             {automation->BorderFrame(cover), automation->TabFrame(cover)}));

    // Moving the cover by its tab gives a new list for the new place.
    ASSERT_EQ(automation->MoveWindow("Cover", 330, 260), B_OK);
    DirectCall moved = direct->Last();
    EXPECT_EQ(mode_of(moved), B_DIRECT_MODIFY);
    EXPECT_TRUE(clip_matches(moved.clip, kDirectFrame,
                             {automation->BorderFrame(cover), automation->TabFrame(cover)}));
    EXPECT_EQ(moved.thread, start.thread); // always its own connection thread

    quit_window(cover);
    // Uncovering the window has to give back one full rectangle by a modify; being covered never
    // ends the connection.
    ASSERT_TRUE(direct->WaitFor([](const DirectCall& c) { return is_full(c, kDirectFrame); }));
    EXPECT_EQ(mode_of(direct->Last()), B_DIRECT_MODIFY);
    quit_window(direct);
}

TEST_F(DirectWindowTest, MovingItIsAModifyWithTheNewBounds) {
    RecordingDirectWindow* direct = ShowDirect();
    ASSERT_EQ(automation->MoveWindow("Direct", 200, 150), B_OK);
    // The size stays 320 x 240, so the new frame is (200, 150, 519, 389) and only the moved flag
    // may be set, not the resized one.
    const BRect moved = kDirectFrame.OffsetToCopy(200, 150);
    const DirectCall call = direct->Last();
    EXPECT_EQ(mode_of(call), B_DIRECT_MODIFY);
    EXPECT_TRUE(call.state & B_BUFFER_MOVED);
    EXPECT_FALSE(call.state & B_BUFFER_RESIZED);
    EXPECT_EQ(call.bounds, pixels_of(moved));
    EXPECT_TRUE(is_full(call, moved));
    // Partly off the screen: the clip stays on it.
    direct->MoveTo(500, 300);
    // MoveTo is called on the window directly, not through the automation, so the test waits for
    // the new bounds itself.
    ASSERT_TRUE(direct->WaitFor([](const DirectCall& c) { return c.bounds.left == 500; }));
    // The bounds are not cut at the screen's edge: 500 + 319 = 819 and 300 + 239 = 539. Only the
    // clip list ends at (639, 479).
    EXPECT_EQ(direct->Last().bounds, (clipping_rect{500, 300, 819, 539}));
    EXPECT_TRUE(clip_matches(direct->Last().clip, BRect(500, 300, 639, 479), {}));
    quit_window(direct);
}

TEST_F(DirectWindowTest, WindowBehindItDoesNotChangeItsClip) {
    RecordingDirectWindow* direct = ShowDirect();
    auto* behind = new BWindow(BRect(150, 150, 300, 300), "Behind", B_TITLED_WINDOW, B_AVOID_FRONT);
    behind->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    // Shown windows come to the front; bring the direct one back.
    ASSERT_EQ(automation->Front("Direct"), B_OK);
    EXPECT_TRUE(is_full(direct->Last(), kDirectFrame));
    // Counted after the windows have settled in their final order, so calls caused by showing and
    // raising them are left out.
    const size_t calls = direct->CallCount();
    behind->MoveTo(160, 170);
    // Gives an unwanted call time to arrive; comparing the counts at once could pass too early.
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_EQ(direct->CallCount(), calls);
    quit_window(behind);
    quit_window(direct);
}

TEST_F(DirectWindowTest, StopComesBeforeHideReturnsAndBeforeDestruction) {
    EventLog log;
    auto* direct = new RecordingDirectWindow(kDirectFrame);
    direct->fLog = &log;
    direct->Show();
    ASSERT_TRUE(direct->WaitFor([](const DirectCall& c) { return mode_of(c) == B_DIRECT_START; }));
    // The log is read straight after Hide with no wait, so the stop call must be finished by the
    // time Hide returns.
    direct->Hide();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"start", "stop"}));
    direct->Show();
    // The last recorded call is the stop from Hide, so only a new start can satisfy this.
    ASSERT_TRUE(direct->WaitFor([](const DirectCall& c) { return mode_of(c) == B_DIRECT_START; }));
    quit_window(direct);
    // Take empties the log, so these three events belong to the second showing alone.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"start", "stop", "destroyed"}));
}

TEST_F(DirectWindowTest, CloseBoxQuitStopsBeforeDestruction) {
    EventLog log;
    auto* direct = new RecordingDirectWindow(kDirectFrame, "Closing");
    direct->fLog = &log;
    direct->Show();
    ASSERT_TRUE(direct->WaitFor([](const DirectCall& c) { return mode_of(c) == B_DIRECT_START; }));
    // QuitRequested answers true: the window quits on its own thread.
    ASSERT_EQ(automation->ClickCloseBox("Closing"), B_OK);
    // The window frees itself here, so the test watches the log and neither touches the pointer
    // again nor calls quit_window.
    ASSERT_TRUE(eventually([&] { return log.Last() == "destroyed"; }));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"start", "stop", "destroyed"}));
}

TEST_F(DirectWindowTest, NoCallReachesAWindowBeingDestroyed) {
    // A window moving over the direct one keeps B_DIRECT_MODIFY calls in
    // flight while it quits: the last call must be B_DIRECT_STOP, before the
    // subclass's destructor runs, and nothing may follow it (a late call on
    // the freed window would also be a use after free the sanitizers see).
    for (int round = 0; round < 5; round++) {
        EventLog log;
        auto* direct = new RecordingDirectWindow(kDirectFrame);
        direct->fLog = &log;
        direct->Show();
        ASSERT_TRUE(direct->WaitFor([](const DirectCall& c) { return mode_of(c) == B_DIRECT_START; }));
        auto* cover = new BWindow(BRect(150, 150, 250, 250), "Mover", B_TITLED_WINDOW, 0);
        cover->Show();
        std::atomic<bool> stop{false};
        std::thread mover([&] {
            // The left edge runs from 150 to 189 and starts over, so the cover stays on the direct
            // window and nearly every step changes the clip list.
            for (int i = 0; !stop; i++)
                cover->MoveTo(150 + float(i % 40), 150);
        });
        // Makes sure that modify calls are really arriving before the window is told to quit.
        ASSERT_TRUE(eventually([&] { return log.Last() == "modify"; }));
        quit_window(direct);
        // The mover uses the cover's pointer, so it has to be stopped and joined before the cover
        // quits.
        stop = true;
        mover.join();
        quit_window(cover);

        const std::vector<std::string> events = log.Take();
        // The number of modify calls before the stop varies from round to round, so only the
        // events from the first stop onwards are compared. A modify or a second stop after it
        // makes the lists differ.
        const auto firstStop = std::find(events.begin(), events.end(), "stop");
        ASSERT_NE(firstStop, events.end()) << "round " << round;
        EXPECT_EQ(std::vector<std::string>(firstStop, events.end()),
                  (std::vector<std::string>{"stop", "destroyed"}))
            << "round " << round;
    }
}

TEST_F(DirectWindowTest, FullScreenAtTheConfiguredModeCoversTheWholeScreen) {
    // The desktop runs at 800 x 600 and full screen at 1024 x 768, so switching also changes the
    // screen mode.
    UseScreen(800, 600, B_RGB32, 1024, 768);
    RecordingDirectWindow* direct = ShowDirect();
    ASSERT_EQ(direct->SetFullScreen(true), B_OK);
    const BRect whole(0, 0, 1023, 767);
    ASSERT_TRUE(direct->WaitFor([&](const DirectCall& c) { return c.bounds == pixels_of(whole); }));
    DirectCall full = direct->Last();
    EXPECT_EQ(mode_of(full), B_DIRECT_MODIFY);
    EXPECT_TRUE(is_full(full, whole));
    // Four bytes per pixel make a row of 4096 bytes; back at 800 wide, the row has to shrink to
    // 3200.
    EXPECT_EQ(full.bytesPerRow, 1024 * 4);
    EXPECT_TRUE(full.state & B_BUFFER_RESET);
    EXPECT_TRUE(direct->IsFullScreen());
    EXPECT_EQ(BScreen().Frame(), whole);
    EXPECT_EQ(direct->Frame(), whole);

    ASSERT_EQ(direct->SetFullScreen(false), B_OK);
    ASSERT_TRUE(direct->WaitFor([&](const DirectCall& c) { return c.bounds == pixels_of(kDirectFrame); }));
    EXPECT_TRUE(is_full(direct->Last(), kDirectFrame));
    EXPECT_EQ(direct->Last().bytesPerRow, 800 * 4);
    EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 799, 599));
    EXPECT_FALSE(direct->IsFullScreen());
    quit_window(direct);
}

TEST_F(DirectWindowTest, ScreenModeChangeIsAModify) {
    RecordingDirectWindow* direct = ShowDirect();
    // Unlike app_server_configure, this call is expected to work while a window is open, and the
    // connection stays up with a new buffer description.
    ASSERT_EQ(app_server_set_screen_mode(800, 600, B_RGB16), B_OK);
    ASSERT_TRUE(direct->WaitFor([](const DirectCall& c) { return c.format == B_RGB16; }));
    DirectCall changed = direct->Last();
    EXPECT_EQ(mode_of(changed), B_DIRECT_MODIFY);
    EXPECT_EQ(changed.bitsPerPixel, 16u);
    EXPECT_EQ(changed.bytesPerRow, 800 * 2);
    EXPECT_TRUE(changed.state & B_BUFFER_RESET);
    EXPECT_EQ(BScreen().ColorSpace(), B_RGB16);
    quit_window(direct);
}

// The engine's hook waits for its data lock while a frame is drawn, and the
// frame's plug-ins call the server meanwhile: none of that may wait for the hook.
TEST_F(DirectWindowTest, AHookBlockedOnTheProgramsLockHoldsUpNothingElse) {
    std::mutex dataLock;
    std::atomic<bool> inHook{false};
    RecordingDirectWindow* direct = ShowDirect();
    // inHook is true exactly while the hook waits for dataLock, so the test can tell when the
    // connection thread is stuck and when it has come free.
    direct->fHook = [&](direct_buffer_info*) {
        inHook = true;
        std::lock_guard guard(dataLock);
        inHook = false;
    };
    // Lies to the right of the direct window, which ends at x = 419, and clear of the cover, so
    // neither hides the point clicked later.
    auto* other = new BWindow(BRect(500, 100, 599, 199), "Plugin", B_TITLED_WINDOW, 0);
    EventLog clicks;
    struct ClickView : public SolidView {
        ClickView(EventLog* log) : SolidView(BRect(0, 0, 99, 99), "plug", make_color(0, 0, 200)), log(log) {}
        void MouseDown(BPoint) override { log->Add("down"); }
        EventLog* log;
    };
    other->Lock();
    other->AddChild(new ClickView(&clicks));
    other->Unlock();
    other->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);

    // Taken before the cover is shown, because the clip change it causes is what sends the hook
    // into the lock.
    std::unique_lock held(dataLock);
    auto* cover = new BWindow(BRect(150, 150, 250, 250), "Cover", B_TITLED_WINDOW, 0);
    cover->Show(); // returns although the hook will block
    // Without this wait the calls below could finish before the hook blocks, and the test would
    // prove nothing.
    ASSERT_TRUE(eventually([&] { return inHook.load(); }));

    Event done;
    std::thread plugin([&] {
        if (other->Lock()) {
            BView* view = other->FindView("plug");
            view->SetHighColor(255, 0, 0);
            view->FillRect(BRect(0, 0, 9, 9));
            other->Unlock();
        }
        other->Sync();
        other->SetTitle("Plugin renamed");
        auto* extra = new BWindow(BRect(600, 300, 630, 330), "Extra", B_TITLED_WINDOW, 0);
        extra->Show();
        quit_window(extra);
        done.Signal();
    });
    const bool finished = done.Wait();
    EXPECT_TRUE(finished) << "drawing, Sync, SetTitle or Show waited for a blocked DirectConnected";
    // Input too: a click on the other window reaches its view.
    automation->SetTimeout(100000);
    // The result is not checked; the proof is the view's own entry in the log, made while the hook
    // is still blocked.
    automation->Click(BPoint(550, 150));
    EXPECT_TRUE(eventually([&] { return clicks.Count() > 0; }));
    // Released before the join, so if the plugin thread did wait for the hook, the test reports a
    // failure instead of hanging.
    held.unlock();
    plugin.join();
    automation->SetTimeout(10000000);
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_FALSE(inHook.load());
    quit_window(cover);
    quit_window(other);
    quit_window(direct);
}

// The unnamed namespace keeps this type apart from the one of the same name in the colour space
// tests.
struct SpaceCase {
    color_space space;
    const char* name;
};

class DirectPatternTest : public DirectWindowTest, public ::testing::WithParamInterface<SpaceCase> {};

// The pattern written through the clip list appears in a screenshot exactly on
// the visible part of the window and nowhere else.
TEST_P(DirectPatternTest, PatternShowsExactlyOnTheVisiblePart) {
    UseScreen(640, 480, GetParam().space);
    RecordingDirectWindow* direct = ShowDirect();
    auto* cover = new BWindow(BRect(300, 250, 500, 400), "Cover", B_TITLED_WINDOW, 0);
    cover->Show();
    ASSERT_TRUE(direct->WaitFor([](const DirectCall& c) { return c.clip.size() > 1; }));
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    const DirectCall call = direct->Last();
    EXPECT_EQ(call.format, GetParam().space);
    // The depth is the storage size in whole bytes times 8, not the number of colour bits.
    EXPECT_EQ(call.bitsPerPixel, uint32(bytes_per_pixel(GetParam().space) * 8));

    std::vector<uint8> before, after;
    int32 width, height;
    // Taken after the windows have settled and before the pattern is written; it is the reference
    // for the pixels the clip list leaves out.
    ASSERT_EQ(automation->ReadScreen(&before, &width, &height), B_OK);
    // The casts wrap at 256, so neighbouring pixels differ and a shift by one pixel shows. At
    // (100, 100) the colour is (188, 244, 88).
    auto pattern = [](int32 x, int32 y) {
        return make_color(uint8(x * 7), uint8(y * 5), uint8((x + y) * 3));
    };
    direct->WritePattern(pattern);
    const std::string path = ::testing::TempDir() + "direct_pattern.png";
    ASSERT_EQ(automation->Screenshot(path.c_str()), B_OK);
    ASSERT_EQ(read_png_rgb24(path.c_str(), &after, &width, &height), B_OK);
    // Equal sizes let one offset index both images in the loop below.
    ASSERT_EQ(after.size(), before.size());

    const RectRegion visible = region_of(call.clip);
    // Mismatches are summed and checked once, so a wrong image gives one failure instead of up to
    // 307200.
    int64 mismatches = 0;
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++) {
            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
            rgb_color expected;
            if (visible.Contains(x, y)) {
                // The pattern is passed through the pixel format, since a narrow format cannot
                // give back the exact colour.
                expected = unpack_pixel(call.format, pack_pixel(call.format, pattern(x, y)));
            } else {
                expected = make_color(before[at], before[at + 1], before[at + 2]);
            }
            mismatches += after[at] != expected.red || after[at + 1] != expected.green ||
                          after[at + 2] != expected.blue;
        }
    }
    EXPECT_EQ(mismatches, 0);
    quit_window(cover);
    quit_window(direct);
}

// The lambda names each case after its colour space, so a failure shows the format instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Spaces, DirectPatternTest,
                         ::testing::Values(SpaceCase{B_CMAP8, "cmap8"}, SpaceCase{B_RGB15, "rgb15"},
                                           SpaceCase{B_RGBA15, "rgba15"}, SpaceCase{B_RGB16, "rgb16"},
                                           SpaceCase{B_RGB32, "rgb32"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
