/*
 * Drives windows with simulated mouse and keyboard input and checks which view or window reacts.
 * Automation calls inject the input, the views' hooks run and append text lines to an EventLog
 * owned by the test, and the test takes the log and compares it with the expected lines. Because
 * views in one test share one log, it also shows the order of events across views. Tests that
 * compare a log after setup first call Take to drop what showing the windows or placing the
 * pointer has logged.
 */
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/app/Application.h"

#include "tests/platform/server/server_fixture.h"

namespace {

// Fractions are cut off, so (10.7, 15.2) reads "10,15".
std::string point_text(BPoint p) {
    return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}

// Logs every input hook with view coordinates and key bytes.
class InputView : public BView {
public:
    InputView(BRect frame, const char* name, EventLog* log, rgb_color color = make_color(220, 220, 220))
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fLog(log) {
        SetViewColor(color);
    }
    void MouseDown(BPoint where) override {
        // The same point arrives twice, as the argument and in the message being handled. The
        // suffix is added when the two differ, so an expected line without it, such as "inner down
        // 10,15", checks both.
        BPoint local;
        Window()->CurrentMessage()->FindPoint("be:view_where", &local);
        fLog->Add(std::string(Name()) + " down " + point_text(where) +
                  (local == where ? "" : " (message differs)"));
    }
    void MouseUp(BPoint where) override { fLog->Add(std::string(Name()) + " up " + point_text(where)); }
    void MouseMoved(BPoint, uint32 transit, const BMessage* drag) override {
        // Indexed by the transit code, so the order must match B_ENTERED_VIEW, B_INSIDE_VIEW,
        // B_EXITED_VIEW and B_OUTSIDE_VIEW, which run from 0 to 3.
        static const char* names[] = {"entered", "inside", "exited", "outside"};
        fLog->Add(std::string(Name()) + " moved " + names[transit] + (drag ? " dragging" : ""));
    }
    void KeyDown(const char* bytes, int32 count) override {
        // The length comes from count because one key can carry several bytes: an e-acute arrives
        // as two bytes in a single call.
        fLog->Add(std::string(Name()) + " keydown " + std::string(bytes, size_t(count)));
        BView::KeyDown(bytes, count); // Tab moves the focus on
    }
    void KeyUp(const char* bytes, int32 count) override {
        fLog->Add(std::string(Name()) + " keyup " + std::string(bytes, size_t(count)));
    }
    void MessageReceived(BMessage* message) override {
        // A dropped message is logged and consumed here, whatever its type code; the rest must go
        // on to BView for its normal handling. The logged drop point is in screen coordinates,
        // unlike the points of the mouse hooks.
        if (message->WasDropped()) {
            fLog->Add(std::string(Name()) + " dropped " + message->GetString("text", "?") + " at " +
                      point_text(message->DropPoint()));
            return;
        }
        BView::MessageReceived(message);
    }

protected:
    // Borrowed from the test, which declares the log before its windows and quits them before the
    // log goes out of scope.
    EventLog* fLog;
};

// Starts dragging a message from MouseDown, as list views do.
class DragSource : public InputView {
public:
    using InputView::InputView;
    void MouseDown(BPoint where) override {
        // Logging the press first puts "source down" ahead of anything the drag itself produces.
        InputView::MouseDown(where);
        BMessage message(make_type_code('D', 'R', 'A', 'G'));
        message.AddString("text", "payload");
        DragMessage(&message, Bounds());
    }
};

// A window that counts how often it is asked to quit and answers with a fixed yes or no. The
// counter belongs to the test, so it can still be read after the window has been deleted, and it
// is atomic because the window's own thread raises it while the test's thread reads it.
class ClosingWindow : public BWindow {
public:
    ClosingWindow(BRect frame, const char* title, std::atomic<int>* asked, bool allow)
        : BWindow(frame, title, B_TITLED_WINDOW, 0), fAsked(asked), fAllow(allow) {}
    bool QuitRequested() override {
        (*fAsked)++;
        return fAllow;
    }

private:
    std::atomic<int>* fAsked;
    bool fAllow;
};

// Attaches the views under the lock, shows the window and returns it unlocked. It does not wait
// for the server to settle, so a test that depends on the windows being up calls WaitForIdle or an
// automation call next.
BWindow* window_with(BRect frame, const char* title, std::initializer_list<BView*> views) {
    auto* window = new BWindow(frame, title, B_TITLED_WINDOW, 0);
    window->Lock();
    for (BView* view : views)
        window->AddChild(view);
    window->Unlock();
    window->Show();
    return window;
}

// Takes the focus when clicked, as text controls do.
class TextEntry : public InputView {
public:
    using InputView::InputView;
    void MouseDown(BPoint where) override {
        // Taking the focus on the press is what directs the keys typed afterwards to this entry.
        MakeFocus();
        InputView::MouseDown(where);
    }
    // Collects the bytes without logging them or calling BView::KeyDown, so a Tab typed here would
    // be stored as text and not move the focus. The window's thread appends to fText, so the test
    // reads it with the window locked.
    void KeyDown(const char* bytes, int32 count) override { fText.append(bytes, size_t(count)); }
    std::string fText;
};

using InputTest = ServerTest;

TEST_F(InputTest, TabMovesTheFocusAmongNavigableViews) {
    EventLog log;
    auto* a = new InputView(BRect(10, 10, 49, 29), "a", &log);
    auto* b = new InputView(BRect(60, 10, 99, 29), "b", &log);
    auto* c = new InputView(BRect(110, 10, 149, 29), "c", &log);
    // Only a and c are navigable; b sits between them to show that Tab skips a view without the
    // flag.
    a->SetFlags(a->Flags() | B_NAVIGABLE);
    c->SetFlags(c->Flags() | B_NAVIGABLE);
    BWindow* window = window_with(BRect(100, 100, 299, 199), "Tabs", {a, b, c});
    const char tab[] = {char(B_TAB), 0};
    struct Step {
        uint32 modifiers;
        BView* focus;
    };
    // With no focus yet, the first Tab lands on a, the next on c, and the third wraps round to a.
    // Shift reverses the direction: from a it wraps back to c, then returns to a.
    const Step steps[] = {{0, a}, {0, c}, {0, a}, {B_SHIFT_KEY, c}, {B_SHIFT_KEY, a}};
    for (const Step& step : steps) {
        ASSERT_EQ(automation->KeyPress(tab, step.modifiers), B_OK);
        window->Lock();
        EXPECT_EQ(window->CurrentFocus(), step.focus);
        window->Unlock();
    }
    quit_window(window);
}

TEST_F(InputTest, TypedTextReachesTheClickedEntry) {
    EventLog log;
    auto* first = new TextEntry(BRect(10, 10, 109, 29), "first", &log);
    auto* second = new TextEntry(BRect(10, 40, 109, 59), "second", &log);
    BWindow* window = window_with(BRect(100, 100, 299, 199), "Typing", {first, second});
    // The second entry is typed into first, so the focus has to follow the click both times rather
    // than stay where it began.
    ASSERT_EQ(automation->TypeText(second, "Hello, world"), B_OK);
    ASSERT_EQ(automation->TypeText(first, "42"), B_OK);
    window->Lock();
    EXPECT_EQ(first->fText, "42");
    EXPECT_EQ(second->fText, "Hello, world");
    EXPECT_EQ(window->CurrentFocus(), first);
    window->Unlock();
    quit_window(window);
}

TEST_F(InputTest, ClicksReachTheViewUnderThePointerInItsCoordinates) {
    EventLog log;
    auto* outer = new InputView(BRect(10, 10, 199, 149), "outer", &log);
    auto* inner = new InputView(BRect(20, 20, 69, 69), "inner", &log);
    outer->AddChild(inner);
    BWindow* window = window_with(BRect(100, 100, 399, 299), "Clicks", {outer});
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    log.Take();
    ASSERT_EQ(automation->Click(window, BPoint(40, 45)), B_OK); // inside inner: (10, 15) there
    // Outer starts at window (10, 10), so (150, 100) is (140, 90) there; inner ends at window (79,
    // 79), well short of this point.
    ASSERT_EQ(automation->Click(window, BPoint(150, 100)), B_OK);
    std::vector<std::string> events;
    for (const std::string& e : log.Take()) {
        // Moving the pointer to each click logs moves too; they are left out so that the presses
        // and releases can be compared exactly.
        if (e.find(" moved ") == std::string::npos)
            events.push_back(e);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"inner down 10,15", "inner up 10,15", "outer down 140,90",
                                                "outer up 140,90"}));
    quit_window(window);
}

TEST_F(InputTest, PointerMovesReportEnteringAndLeavingViews) {
    EventLog log;
    BWindow* window = window_with(BRect(100, 100, 399, 299), "Moves",
                                  {new InputView(BRect(50, 50, 99, 99), "target", &log)});
    // Puts the pointer at a known place outside the target, which covers screen 150 to 199 both
    // ways. Of the moves that follow, the first enters it, the second stays inside and the third
    // leaves.
    ASSERT_EQ(automation->MouseMove(BPoint(120, 120)), B_OK);
    log.Take();
    for (BPoint p : {BPoint(160, 160), BPoint(170, 165), BPoint(300, 250)})
        ASSERT_EQ(automation->MouseMove(p), B_OK);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"target moved entered", "target moved inside",
                                                    "target moved exited"}));
    quit_window(window);
}

TEST_F(InputTest, KeysGoToTheFocusViewOfTheActiveWindow) {
    EventLog log;
    auto* focus = new InputView(BRect(10, 10, 59, 59), "focus", &log);
    auto* other = new InputView(BRect(70, 10, 119, 59), "other", &log);
    BWindow* first = window_with(BRect(50, 50, 249, 149), "First", {focus, other});
    BWindow* second =
        window_with(BRect(300, 50, 499, 149), "Second", {new InputView(BRect(0, 0, 99, 99), "second", &log)});
    // Each window keeps its own focus view, so both are set before either window is brought to the
    // front; the active window then decides which of the two gets the keys.
    first->Lock();
    focus->MakeFocus();
    first->Unlock();
    second->Lock();
    second->FindView("second")->MakeFocus();
    second->Unlock();
    ASSERT_EQ(automation->Front("First"), B_OK);
    EXPECT_TRUE(first->IsActive());
    log.Take();
    ASSERT_EQ(automation->KeyPress("a\xc3\xa9"), B_OK); // "a", then the two bytes of e-acute
    const char backspace[] = {char(B_BACKSPACE), 0};
    ASSERT_EQ(automation->KeyPress(backspace), B_OK);
    // Every character gives a press and a release, and the two-byte character stays whole. Any key
    // reaching "other" or "second" would add a line and fail the comparison.
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"focus keydown a", "focus keyup a", "focus keydown \xc3\xa9",
                                        "focus keyup \xc3\xa9", "focus keydown \b", "focus keyup \b"}));
    ASSERT_EQ(automation->Front("Second"), B_OK);
    ASSERT_EQ(automation->KeyPress("z"), B_OK);
    std::vector<std::string> keys;
    // Only key lines are compared, because bringing the window to the front may move the pointer
    // over views.
    for (const std::string& e : log.Take()) {
        if (e.find("key") != std::string::npos)
            keys.push_back(e);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"second keydown z", "second keyup z"}));
    quit_window(first);
    quit_window(second);
}

TEST_F(InputTest, ClickingAWindowBringsItToTheFrontAndTheTabMovesIt) {
    EventLog log;
    BWindow* back = window_with(BRect(100, 100, 299, 299), "Back", {});
    BWindow* front = window_with(BRect(200, 60, 399, 259), "Front", {}); // its tab clear of Back
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_EQ(automation->WindowTitles(), (std::vector<std::string>{"Front", "Back"}));
    ASSERT_EQ(automation->Click(BPoint(110, 110)), B_OK); // a part of Back nothing covers
    EXPECT_EQ(automation->WindowTitles(), (std::vector<std::string>{"Back", "Front"}));
    EXPECT_TRUE(back->IsFront());
    EXPECT_TRUE(back->IsActive());

    // The target is the new left-top of the frame, and the size is kept: 400 + 199 = 599 and 250 +
    // 199 = 449.
    ASSERT_EQ(automation->MoveWindow("Front", 400, 250), B_OK);
    EXPECT_EQ(front->Frame(), BRect(400, 250, 599, 449));
    EXPECT_EQ(automation->WindowTitles(), (std::vector<std::string>{"Front", "Back"}));
    EXPECT_TRUE(front->IsFront()); // grabbing the tab raised it
    // With its tab under another window, moving it first brings it to the
    // front by a part that shows, as a person would.
    ASSERT_EQ(automation->Click(BPoint(110, 110)), B_OK);
    // Back now covers (380, 240) to (579, 439), which hides the left-top of Front at (400, 250).
    // Front still shows in a strip from x 580 to 599 and another from y 440 to 449, and one of
    // these has to be used to raise it.
    back->MoveTo(380, 240);
    ASSERT_EQ(automation->MoveWindow("Front", 0, 300), B_OK);
    EXPECT_EQ(front->Frame(), BRect(0, 300, 199, 499));
    EXPECT_EQ(back->Frame(), BRect(380, 240, 579, 439));
    quit_window(back);
    quit_window(front);
}

// A pointer stays on the screen: what only a point off it could reach
// answers an error, and nothing happens.
TEST_F(InputTest, NothingOffTheScreenCanBeClickedOrGrabbed) {
    EventLog log;
    BWindow* away =
        window_with(BRect(100, 100, 299, 199), "Away", {new InputView(BRect(0, 0, 99, 99), "v", &log)});
    BWindow* edge = window_with(BRect(100, 300, 299, 399), "Edge", {});
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    // The view is looked up under the lock, but ClickView is called with the lock released, so the
    // window's thread is free to handle whatever input arrives.
    BView* view = nullptr;
    ASSERT_TRUE(away->Lock());
    away->MoveTo(2000, 2000);
    view = away->FindView("v");
    away->Unlock();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    // The calls run while the array is being built, in the order written; the loop below merely
    // compares the stored results. The screen is 640 by 480, so x 640 and y 480 are the first
    // positions past its edges.
    const struct {
        const char* what;
        status_t status;
    } cases[] = {
        {"a click off the screen", automation->Click(BPoint(-5, 10))},
        {"a press past the right edge", automation->MouseDown(BPoint(640, 10))},
        {"a move below the bottom", automation->MouseMove(BPoint(10, 480))},
        {"a view of a window off the screen", automation->ClickView(view)},
        {"bringing a window off the screen to the front", automation->Front("Away")},
        {"moving a window off the screen", automation->MoveWindow("Away", 10, 10)},
        {"dragging a window's tab off the screen", automation->MoveWindow("Edge", 5000, 5000)},
    };
    for (const auto& c : cases)
        EXPECT_NE(c.status, B_OK) << c.what;
    // Nothing has been taken from this log, so a zero count covers the whole test: no view saw a
    // move, press or key from the refused calls.
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(edge->Frame(), BRect(100, 300, 299, 399));
    quit_window(away);
    quit_window(edge);
}

TEST_F(InputTest, TheCloseBoxAsksQuitRequested) {
    std::atomic<int> asked{0};
    auto* stays = new ClosingWindow(BRect(100, 100, 299, 199), "Stays", &asked, false);
    stays->Show();
    ASSERT_EQ(automation->ClickCloseBox("Stays"), B_OK);
    EXPECT_EQ(asked.load(), 1);
    EXPECT_NE(automation->FindWindow("Stays"), nullptr);
    quit_window(stays);

    // Reset after the first window is gone, so that anything its quitting added does not count for
    // the second.
    asked = 0;
    auto* goes = new ClosingWindow(BRect(100, 100, 299, 199), "Goes", &asked, true);
    goes->Show();
    ASSERT_EQ(automation->ClickCloseBox("Goes"), B_OK);
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(automation->FindWindow("Goes"), nullptr);
    // The window deleted itself after agreeing to quit, so the pointer may be checked for validity
    // but not dereferenced, and quit_window is not called for it.
    EXPECT_FALSE(BLooper::IsValid(goes));
}

TEST_F(InputTest, AMessageDraggedToAnotherWindowArrivesDropped) {
    EventLog log;
    BWindow* from = window_with(BRect(50, 100, 249, 299), "From",
                                {new DragSource(BRect(10, 10, 89, 49), "source", &log)});
    BWindow* to = window_with(BRect(350, 100, 549, 299), "To",
                              {new InputView(BRect(20, 20, 119, 119), "target", &log)});
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    log.Take();
    // The source covers screen (60, 110) to (139, 149), so the press at (80, 130) is its (20, 20).
    // The release at (420, 180) falls in the target, which covers (370, 120) to (469, 219).
    ASSERT_EQ(automation->Drag(BPoint(80, 130), BPoint(420, 180)), B_OK);
    bool sawDragOverTarget = false;
    std::vector<std::string> rest;
    for (const std::string& e : log.Take()) {
        // A search from the back limited to position 0 is a test for a prefix. How many moves a
        // drag reports is not fixed, so it is enough that one over the target carried the message;
        // the other lines are compared exactly.
        if (e.rfind("target moved", 0) == 0)
            sawDragOverTarget |= e.find("dragging") != std::string::npos;
        else if (e.find(" moved ") == std::string::npos)
            rest.push_back(e);
    }
    EXPECT_TRUE(sawDragOverTarget);
    // The release happened outside the source's window, so only the drop is
    // seen there (a view that wants every release sets B_POINTER_EVENTS).
    EXPECT_EQ(rest, (std::vector<std::string>{"source down 20,20", "target dropped payload at 420,180"}));
    quit_window(from);
    quit_window(to);
}

// Command or Control + Q, in whatever window has the focus, asks the
// application to quit; a plain q stays the focus view's key.
TEST_F(InputTest, CommandQInAnyWindowAsksTheApplicationToQuit) {
    class CountingApp final : public BApplication {
    public:
        CountingApp() : BApplication("application/x-vnd.vortaxis-input-test") {}
        bool QuitRequested() override {
            asked++;
            // Refusing keeps the application running, so one object can count requests across all
            // the cases.
            return false;
        }
        std::atomic<int> asked{0};
    };
    auto* app = new CountingApp;
    // Run blocks until the application quits, so it gets its own thread and leaves the test free
    // to send keys.
    std::thread loop([app] { app->Run(); });
    EventLog log;
    auto* view = new InputView(BRect(10, 10, 109, 59), "keys", &log);
    BWindow* window = window_with(BRect(100, 100, 299, 199), "Keys", {view});
    ASSERT_TRUE(window->Lock());
    view->MakeFocus(true);
    window->Unlock();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    // The asked values are running totals: plain q leaves 0, Control raises it to 1 and Command to
    // 2.
    const struct {
        uint32 modifiers;
        int asked;
        bool viewSees;
    } cases[] = {{0, 0, true}, {B_CONTROL_KEY, 1, false}, {B_COMMAND_KEY, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifiers);
        log.Take();
        ASSERT_EQ(automation->KeyPress("q", c.modifiers), B_OK);
        // The request is handled on the application's thread, so the count may lag behind the key
        // press and has to be polled.
        ASSERT_TRUE(eventually([&] { return app->asked.load() == c.asked; }));
        std::vector<std::string> seen = log.Take();
        EXPECT_EQ(!seen.empty() && seen[0] == "keys keydown q", c.viewSees);
    }
    quit_window(window);
    // The order matters: Quit ends the loop, join waits until Run has returned, and then the
    // object can be deleted.
    app->Quit();
    loop.join();
    delete app;
}

} // namespace
