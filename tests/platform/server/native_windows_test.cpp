// The server with a backend that shows each window on its own: what the
// backend is told of each window, what it is given to present, a direct
// window drawing into pixels of its own, and the desktop's moves and pointer
// reaching the server's model.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "platform/app/Application.h"
#include "platform/server/Backend.h"
#include "platform/server/WindowServer.h"
#include "tests/platform/server/direct_fixture.h"

namespace {

struct Presented {
    uint64 id;
    int32 width, height;
    std::vector<clipping_rect> rects;
    uint32 firstPixel; // the content's pixel (0, 0)
};

// What the backend saw, and what the test asks it to do in its next Pump.
struct NativeLog {
    std::mutex lock;
    std::vector<NativeWindowState> changed;
    std::vector<Presented> presented;
    std::vector<uint64> gone;
    std::vector<std::function<void(InputSink*)>> pending;
};
NativeLog gNative;

class NativeRecorder final : public Backend {
public:
    status_t Start(const Surface&, InputSink* input) override {
        fInput = input;
        return B_OK;
    }
    void ScreenChanged(const Surface&) override {}
    void Present(const Surface&, const std::vector<clipping_rect>&) override {}
    void FullScreenChanged(bool) override {}
    void Pump() override {
        std::vector<std::function<void(InputSink*)>> actions;
        {
            std::lock_guard guard(gNative.lock);
            actions.swap(gNative.pending);
        }
        for (auto& action : actions)
            action(fInput);
    }
    bigtime_t PollInterval() const override { return B_INFINITE_TIMEOUT; }
    bool HasDisplay() const override { return true; }
    bool NativeWindows() const override { return true; }
    void WindowChanged(const NativeWindowState& state) override {
        std::lock_guard guard(gNative.lock);
        gNative.changed.push_back(state);
    }
    void WindowGone(uint64 id) override {
        std::lock_guard guard(gNative.lock);
        gNative.gone.push_back(id);
    }
    void PresentWindow(uint64 id, const Surface& content,
                       const std::vector<clipping_rect>& changed) override {
        std::lock_guard guard(gNative.lock);
        gNative.presented.push_back(
            {id, content.width, content.height, changed, read_pixel(content.Row(0), 0, content.space)});
    }
    void Stop() override {}

private:
    InputSink* fInput = nullptr;
};

// The last state the backend was told of the window titled `title`.
std::optional<NativeWindowState> last_state(const std::string& title) {
    std::lock_guard guard(gNative.lock);
    for (auto it = gNative.changed.rbegin(); it != gNative.changed.rend(); ++it)
        if (it->title == title)
            return *it;
    return std::nullopt;
}

std::vector<Presented> presented_of(uint64 id) {
    std::lock_guard guard(gNative.lock);
    std::vector<Presented> out;
    for (const Presented& p : gNative.presented)
        if (p.id == id)
            out.push_back(p);
    return out;
}

// Runs `action` on the server thread, as the backend's input would.
void from_backend(std::function<void(InputSink*)> action) {
    {
        std::lock_guard guard(gNative.lock);
        gNative.pending.push_back(std::move(action));
    }
    WindowServer::Get().Flush();
}

class NativeWindowsTest : public ServerTest {
protected:
    void SetUp() override {
        static const bool registered = [] {
            register_server_backend({"native-recorder",
                                     [] { return std::unique_ptr<Backend>(new NativeRecorder); },
                                     [] { return false; }});
            return true;
        }();
        (void)registered;
        {
            std::lock_guard guard(gNative.lock);
            gNative.changed.clear();
            gNative.presented.clear();
            gNative.gone.clear();
            gNative.pending.clear();
        }
        ServerTest::SetUp();
        if (const char* forced = getenv("VX_BACKEND"))
            fForced = forced;
        unsetenv("VX_BACKEND"); // the test environment forces headless
        server_config config;
        config.width = 640;
        config.height = 480;
        config.backend = "native-recorder";
        ASSERT_EQ(app_server_configure(config), B_OK);
    }
    void TearDown() override {
        ServerTest::TearDown();
        if (fForced)
            setenv("VX_BACKEND", fForced->c_str(), 1);
    }
    std::optional<std::string> fForced;
};

class ClickView : public BView {
public:
    ClickView(BRect frame, EventLog* log) : BView(frame, "click", B_FOLLOW_NONE, B_WILL_DRAW), fLog(log) {
        SetViewColor(make_color(0, 200, 0));
    }
    void MouseDown(BPoint where) override {
        fLog->Add(std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
    }

private:
    EventLog* fLog;
};

TEST_F(NativeWindowsTest, EachWindowIsToldPresentedMovedAndGone) {
    EventLog clicks;
    auto* window = new BWindow(BRect(100, 100, 199, 149), "Native", B_TITLED_WINDOW, 0);
    window->AddChild(new ClickView(BRect(0, 0, 99, 49), &clicks));
    window->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    std::optional<NativeWindowState> state = last_state("Native");
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->shown);
    EXPECT_EQ(state->frame, (clipping_rect{100, 100, 199, 149}));
    const uint64 id = state->id;
    // Its content, whole and drawn: the view's green, not the server's decoration.
    ASSERT_TRUE(eventually([&] {
        for (const Presented& p : presented_of(id))
            if (p.width == 100 && p.height == 50 &&
                p.firstPixel == pack_pixel(B_RGB32, make_color(0, 200, 0)))
                return true;
        return false;
    }));

    // A window in front of it in the server's order does not take a click
    // the desktop gave to this one.
    auto* cover = new BWindow(BRect(90, 90, 299, 299), "Cover", B_TITLED_WINDOW, 0);
    cover->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    from_backend([id](InputSink* sink) {
        sink->WindowPointerEvent(id, BPoint(7, 9), B_PRIMARY_MOUSE_BUTTON);
        sink->WindowPointerEvent(id, BPoint(7, 9), 0);
    });
    ASSERT_TRUE(eventually([&] { return clicks.Count() == 1; }));
    EXPECT_EQ(clicks.Last(), "7,9");

    // Moved by the window manager: the server's frame follows, and the
    // backend is not told to move it back.
    size_t toldBefore;
    {
        std::lock_guard guard(gNative.lock);
        toldBefore = gNative.changed.size();
    }
    from_backend([id](InputSink* sink) { sink->WindowMoved(id, 300, 200); });
    ASSERT_TRUE(eventually([&] {
        BRect frame;
        if (BLooper::LockLooper(window)) {
            frame = window->Frame();
            window->Unlock();
        }
        return frame == BRect(300, 200, 399, 249);
    }));
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    {
        std::lock_guard guard(gNative.lock);
        for (size_t i = toldBefore; i < gNative.changed.size(); i++) {
            if (gNative.changed[i].id == id) {
                EXPECT_EQ(gNative.changed[i].frame, (clipping_rect{300, 200, 399, 249}))
                    << "told to move back";
            }
        }
    }

    quit_window(window);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard guard(gNative.lock);
        return std::find(gNative.gone.begin(), gNative.gone.end(), id) != gNative.gone.end();
    }));
    quit_window(cover);
}

// An application that records the files it is given to open.
class DropApplication final : public BApplication {
public:
    DropApplication() : BApplication("application/x-vnd.vortaxis-drop-test") {}
    void RefsReceived(BMessage* message) override {
        std::string line = message->GetString("be:window", "?");
        entry_ref ref;
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
            line += " " + ref.path;
        const BPoint where = message->DropPoint();
        line += " at " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y));
        log.Add(line);
    }
    EventLog log;
};

// A view that would take any message dropped on it.
class DropView : public BView {
public:
    DropView(BRect frame, EventLog* log) : BView(frame, "drops", B_FOLLOW_NONE, 0), fLog(log) {}
    void MessageReceived(BMessage* message) override {
        if (message->WasDropped())
            fLog->Add("view");
        BView::MessageReceived(message);
    }

private:
    EventLog* fLog;
};

// Files another program dropped on a desktop window go to the application,
// in their order, with the window they fell on and where; no view sees them.
TEST_F(NativeWindowsTest, FilesDroppedFromAnotherProgramGoToTheApplication) {
    auto* app = new DropApplication;
    std::thread loop([app] { app->Run(); });
    EventLog views;
    auto* window = new BWindow(BRect(100, 100, 199, 149), "Target", B_TITLED_WINDOW, 0);
    window->AddChild(new DropView(BRect(0, 0, 99, 49), &views));
    window->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    std::optional<NativeWindowState> state = last_state("Target");
    ASSERT_TRUE(state);
    const uint64 id = state->id;
    from_backend([id](InputSink* sink) {
        sink->WindowFilesDropped(id, BPoint(10, 20), {"/music/b.flac", "/music/a dir", "/music/a.ogg"});
        sink->WindowFilesDropped(id, BPoint(0, 0), {});                   // nothing in it: no message
        sink->WindowFilesDropped(id + 1000, BPoint(0, 0), {"/gone.wav"}); // no such window
        // On the one-window desktop, at a point of the screen.
        sink->FilesDropped(BPoint(150, 130), {"/x.wav"});
        sink->FilesDropped(BPoint(600, 400), {"/y.wav"});
    });
    ASSERT_TRUE(eventually([&] { return app->log.Count() == 3; }));
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_EQ(app->log.Take(),
              (std::vector<std::string>{"Target /music/b.flac /music/a dir /music/a.ogg at 110,120",
                                        "Target /x.wav at 150,130", "? /y.wav at 600,400"}));
    EXPECT_EQ(views.Count(), 0u);
    quit_window(window);
    app->Quit();
    loop.join();
    delete app;
}

TEST_F(NativeWindowsTest, ADirectWindowDrawsIntoPixelsOfItsOwn) {
    auto* direct = new RecordingDirectWindow(BRect(50, 60, 249, 159), "Own");
    // Something in front of it in the server's order: its clip stays whole.
    auto* front = new BWindow(BRect(40, 40, 139, 139), "Front", B_TITLED_WINDOW, 0);
    direct->Show();
    ASSERT_TRUE(direct->WaitFor([](const DirectCall& c) { return mode_of(c) == B_DIRECT_START; }));
    front->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    const DirectCall call = direct->Last();
    EXPECT_EQ(call.bounds, (clipping_rect{50, 60, 249, 159}));
    ASSERT_EQ(call.clip.size(), 1u);
    EXPECT_EQ(call.clip[0], call.bounds);

    direct->WritePattern([](int32 x, int32 y) { return make_color(uint8(x), uint8(y), 7); });
    const uint64 id = last_state("Own")->id;
    direct->FrameDrawn();
    // What the backend gets is the window's own 200 x 100 pixels, starting
    // with what the window wrote at its content's corner.
    ASSERT_TRUE(eventually([&] {
        for (const Presented& p : presented_of(id))
            if (p.width == 200 && p.height == 100 &&
                p.firstPixel == pack_pixel(B_RGB32, make_color(50, 60, 7)))
                return true;
        return false;
    }));
    // The server's own screen is not written: a screenshot still shows the
    // window's content, composited from its own pixels.
    std::vector<uint8> shot;
    int32 width = 0, height = 0;
    ASSERT_EQ(WindowServer::Get().CaptureWindow(direct, &shot, &width, &height), B_OK);
    bool corner = false;
    for (size_t i = 0; i + 2 < shot.size() && !corner; i += 3)
        corner = shot[i] == 50 && shot[i + 1] == 60 && shot[i + 2] == 7;
    EXPECT_TRUE(corner) << "the screenshot lacks what the direct window wrote";

    // Minimised: nothing of it needs drawing.
    from_backend([id](InputSink* sink) { sink->WindowViewable(id, false); });
    EXPECT_TRUE(direct->WaitFor([](const DirectCall& c) { return c.clip.empty(); }));
    from_backend([id](InputSink* sink) { sink->WindowViewable(id, true); });
    EXPECT_TRUE(direct->WaitFor([](const DirectCall& c) { return c.clip.size() == 1; }));
    quit_window(front);
    quit_window(direct);
}

} // namespace
