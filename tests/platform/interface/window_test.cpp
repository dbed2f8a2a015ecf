/*
 * Exercises windows and the views in them through the public interface: visibility, frames,
 * locking, attachment, resizing, fonts and the screen description. Calls are made directly on the
 * window or view and their results read back, with automation used where the server's own picture
 * matters, such as which titles are shown. LoggingView records hook calls in a log the test owns,
 * so that their order can be compared. Changes to a window's view tree are made with the window
 * locked. Rectangles include both edges, so a width of 99 means 100 pixels.
 */
#include <cmath>
#include <thread>

#include "platform/interface/Screen.h"
#include "tests/platform/server/server_fixture.h"

namespace {

bool on_screen(Automation& automation, const char* title) {
    // Waiting first lets a pending show or hide take effect before the titles are read.
    automation.WaitForIdle();
    for (const std::string& shown : automation.WindowTitles()) {
        if (shown == title)
            return true;
    }
    return false;
}

class LoggingView : public BView {
public:
    // B_FRAME_EVENTS is needed for FrameResized to be called at all.
    LoggingView(BRect frame, const char* name, EventLog* log, uint32 mode = B_FOLLOW_NONE)
        : BView(frame, name, mode, B_WILL_DRAW | B_FRAME_EVENTS), fLog(log) {}
    void AttachedToWindow() override { fLog->Add(std::string("attached ") + Name()); }
    void AllAttached() override { fLog->Add(std::string("all attached ") + Name()); }
    void DetachedFromWindow() override { fLog->Add(std::string("detached ") + Name()); }
    void MakeFocus(bool focus = true) override {
        // The base call comes first, so the line is logged once the focus change has been made.
        BView::MakeFocus(focus);
        fLog->Add(std::string(focus ? "focus " : "unfocus ") + Name());
    }
    void FrameResized(float w, float h) override {
        fLog->Add(std::string("resized ") + Name() + " " + std::to_string(int(w)) + "x" +
                  std::to_string(int(h)));
    }

private:
    EventLog* fLog;
};

using WindowTest = ServerTest;

TEST_F(WindowTest, ShowAndHideCountAsTheOriginal) {
    auto* window = new BWindow(BRect(50, 50, 149, 149), "Count", B_TITLED_WINDOW, 0);
    EXPECT_TRUE(window->IsHidden()); // a new window starts hidden, count 1
    EXPECT_FALSE(on_screen(*automation, "Count"));
    struct Step {
        bool show;
        bool hidden;
    };
    // Counts after each step: 0, -1, 0, 1, 2, 1, 0.
    const Step steps[] = {{true, false}, {true, false}, {false, false}, {false, true},
                          {false, true}, {true, true},  {true, false}};
    int index = 0;
    for (const Step& step : steps) {
        if (step.show)
            window->Show();
        else
            window->Hide();
        EXPECT_EQ(window->IsHidden(), step.hidden) << "step " << index;
        EXPECT_EQ(on_screen(*automation, "Count"), !step.hidden) << "step " << index;
        index++;
    }
    quit_window(window);
    EXPECT_FALSE(on_screen(*automation, "Count"));
}

TEST_F(WindowTest, FramesTitlesAndMoves) {
    auto* window = new BWindow(BRect(100, 80, 739, 559), "Frames", B_TITLED_WINDOW, B_NOT_RESIZABLE);
    EXPECT_EQ(window->Frame(), BRect(100, 80, 739, 559));
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 639, 479));
    window->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    // Kept for comparison: the tab's width must grow when the longer title is set.
    const float shortTab = automation->TabFrame(window).Width();

    window->SetTitle("Frames with a much longer title");
    EXPECT_STREQ(window->Title(), "Frames with a much longer title");
    EXPECT_EQ(automation->FindWindow("Frames"), nullptr);
    EXPECT_EQ(automation->FindWindow("Frames with a much longer title"), window);
    EXPECT_GT(automation->TabFrame(window).Width(), shortTab);

    // Moving keeps the size: 20 + 639 = 659 and 40 + 479 = 519. Converting a point adds the new
    // left-top, so (5, 6) becomes (25, 46).
    window->MoveTo(20, 40);
    EXPECT_EQ(window->Frame(), BRect(20, 40, 659, 519));
    EXPECT_EQ(window->ConvertToScreen(BPoint(5, 6)), BPoint(25, 46));
    EXPECT_EQ(window->ConvertFromScreen(BPoint(25, 46)), BPoint(5, 6));
    ASSERT_TRUE(window->Lock());
    // B_NOT_RESIZABLE does not stop the program itself from resizing the window.
    window->ResizeTo(299, 199);
    window->Unlock();
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 299, 199));
    quit_window(window);
}

// The server keeps frames in 32-bit integers; a move asked for beyond what
// they hold stops at a far edge instead of wrapping round (UBSan checks the
// arithmetic on the way).
TEST_F(WindowTest, FarMovesStopAtAnEdge) {
    auto* window = new BWindow(BRect(10, 30, 109, 129), "Far", B_TITLED_WINDOW, 0);
    window->Show();
    const BPoint cases[] = {
        BPoint(99999999999.0f, 99999999999.0f),
        BPoint(-99999999999.0f, 20),
        BPoint(20, -3e38f),
        BPoint(3e38f, 3e38f),
    };
    for (const BPoint& to : cases) {
        window->MoveTo(to);
        const BRect frame = window->Frame();
        // A coordinate that wrapped round would come out with the opposite sign, so comparing
        // signs is enough without knowing where the edge lies.
        EXPECT_EQ(frame.left < 0, to.x < 0) << frame.left;
        EXPECT_EQ(frame.top < 0, to.y < 0) << frame.top;
        // The size must survive exactly, so both sides have to stop together. BRect holds floats,
        // which near the 32-bit limit are 128 apart and could not express a width of 99; the edge
        // must therefore lie where whole numbers are still exact.
        EXPECT_EQ(frame.Width(), 99);
        EXPECT_EQ(frame.Height(), 99);
    }
    // An ordinary move must still work from the far edge, with nothing left over from the earlier
    // ones.
    window->MoveTo(10, 30);
    EXPECT_EQ(window->Frame(), BRect(10, 30, 109, 129));
    quit_window(window);
}

TEST_F(WindowTest, LockIsRefusedOnceTheWindowQuit) {
    auto* window = new BWindow(BRect(10, 30, 109, 129), "Locks", B_TITLED_WINDOW, 0);
    window->Show();
    ASSERT_TRUE(window->Lock());
    EXPECT_TRUE(window->IsLocked());
    ASSERT_TRUE(window->Lock()); // recursive
    // Two locks and one unlock leave one hold, which Quit needs.
    window->Unlock();
    EXPECT_TRUE(window->IsLocked());
    window->Quit(); // from another thread, holding the lock: waits and deletes
    // The window is deleted by now, so its address is passed to a static function instead of
    // calling a method on it.
    EXPECT_FALSE(BLooper::LockLooper(window));
}

TEST_F(WindowTest, ViewsAttachDetachAndAreFoundWindowWide) {
    EventLog log;
    auto* window = new BWindow(BRect(10, 30, 309, 229), "Tree", B_TITLED_WINDOW, 0);
    auto* outer = new LoggingView(BRect(10, 20, 209, 169), "outer", &log);
    auto* inner = new LoggingView(BRect(5, 5, 54, 54), "inner", &log);
    outer->AddChild(inner);
    EXPECT_EQ(inner->Parent(), outer);
    EXPECT_EQ(outer->Window(), nullptr);
    ASSERT_TRUE(window->Lock());
    window->AddChild(outer);
    // Attaching runs from parent to child, while the "all attached" calls come back from child to
    // parent, once the whole subtree is in place.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"attached outer", "attached inner", "all attached inner",
                                                    "all attached outer"}));
    EXPECT_EQ(inner->Window(), window);
    EXPECT_EQ(outer->Parent(), nullptr); // the window's own top view is hidden
    EXPECT_EQ(window->FindView("inner"), inner);
    EXPECT_EQ(outer->FindView("inner"), inner);
    // A view searches itself and its descendants, not its parents.
    EXPECT_EQ(inner->FindView("outer"), nullptr);
    // Inner covers window (15, 25) to (64, 74) and outer (10, 20) to (209, 169). The deepest view
    // at a point wins, and a point outside both gives null, not the hidden top view.
    EXPECT_EQ(window->FindView(BPoint(20, 30)), inner); // window coordinates
    EXPECT_EQ(window->FindView(BPoint(100, 100)), outer);
    EXPECT_EQ(window->FindView(BPoint(250, 190)), nullptr);

    // Frames are in the parent's coordinates, bounds in the view's own.
    EXPECT_EQ(inner->Frame(), BRect(5, 5, 54, 54));
    EXPECT_EQ(inner->Bounds(), BRect(0, 0, 49, 49));
    EXPECT_EQ(inner->ConvertToWindow(BPoint(0, 0)), BPoint(15, 25));
    // The offsets add up: window (10, 30), outer (10, 20) and inner (5, 5) make (25, 55).
    EXPECT_EQ(inner->ConvertToScreen(BPoint(0, 0)), BPoint(25, 55));
    EXPECT_EQ(inner->ConvertFromScreen(BPoint(25, 55)), BPoint(0, 0));

    inner->MakeFocus();
    EXPECT_EQ(window->CurrentFocus(), inner);
    outer->MakeFocus();
    EXPECT_FALSE(inner->IsFocus());
    EXPECT_TRUE(outer->IsFocus());
    // Drops the focus lines so that the next comparison sees the detaching alone.
    log.Take();

    // Outer has the focus at this point, so removing it must also clear the window's focus.
    EXPECT_TRUE(outer->RemoveSelf());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"detached outer", "detached inner"}));
    EXPECT_EQ(window->FindView("inner"), nullptr);
    EXPECT_EQ(window->CurrentFocus(), nullptr);
    EXPECT_EQ(inner->Window(), nullptr);
    window->Unlock();
    // Once removed, the tree no longer belongs to the window and the test has to delete it; inner
    // goes with its parent.
    delete outer;
    quit_window(window);
}

TEST_F(WindowTest, ChildrenFollowTheirResizingModes) {
    EventLog log;
    auto* window = new BWindow(BRect(10, 30, 209, 229), "Resize", B_TITLED_WINDOW, 0);
    struct Case {
        const char* name;
        uint32 mode;
        BRect after; // when the window grows by (100, 50)
    };
    // Each view starts at (10, 10, 49, 49). Following the right edge shifts it by the full 100, to
    // 110 and 149; following both edges moves only the far side, 49 + 50 = 99 at the bottom;
    // centring shifts it by half the growth, 50, to 60 and 99.
    const Case cases[] = {
        {"none", B_FOLLOW_NONE, BRect(10, 10, 49, 49)},
        {"all", B_FOLLOW_ALL, BRect(10, 10, 149, 99)},
        {"right", B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(110, 10, 149, 49)},
        {"bottom", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(10, 60, 49, 99)},
        {"hcenter", B_FOLLOW_H_CENTER | B_FOLLOW_TOP_BOTTOM, BRect(60, 10, 99, 99)},
    };
    ASSERT_TRUE(window->Lock());
    for (const Case& c : cases)
        window->AddChild(new LoggingView(BRect(10, 10, 49, 49), c.name, &log, c.mode));
    window->ResizeBy(100, 50);
    for (const Case& c : cases)
        EXPECT_EQ(window->FindView(c.name)->Frame(), c.after) << c.name;
    window->Unlock();
    quit_window(window);
}

TEST_F(WindowTest, ColoursAndFonts) {
    // This view is never attached to a window, so colours and fonts must work from the view's own
    // state.
    BView view(BRect(0, 0, 9, 9), "colours", B_FOLLOW_NONE, 0);
    view.SetViewColor(10, 20, 30);
    view.SetHighColor(make_color(40, 50, 60));
    view.SetLowColor(70, 80, 90, 100);
    EXPECT_EQ(view.ViewColor(), make_color(10, 20, 30));
    EXPECT_EQ(view.HighColor(), make_color(40, 50, 60));
    EXPECT_EQ(view.LowColor(), make_color(70, 80, 90, 100));
    BFont font;
    view.GetFont(&font);
    EXPECT_EQ(font.Size(), be_plain_font->Size());
    const float small = view.StringWidth("Vortaxis");
    view.SetFontSize(24);
    view.GetFont(&font);
    EXPECT_EQ(font.Size(), 24);
    EXPECT_GT(view.StringWidth("Vortaxis"), small);
    BFont bold(be_bold_font);
    bold.SetSize(30);
    // The mask limits what is copied from the font, so the 30 set on bold is ignored and the 24
    // set earlier remains.
    view.SetFont(&bold, B_FONT_FAMILY_AND_STYLE);
    view.GetFont(&font);
    EXPECT_EQ(font.Size(), 24); // only the face was taken
    font_height height;
    view.GetFontHeight(&height);
    EXPECT_GT(height.ascent, 0);
}

TEST_F(WindowTest, ScreenReportsTheConfiguredMode) {
    // The mode is set before the BScreen is made, so the object describes the new screen.
    UseScreen(800, 600, B_RGB16);
    BScreen screen;
    EXPECT_TRUE(screen.IsValid());
    EXPECT_EQ(screen.ColorSpace(), B_RGB16);
    EXPECT_EQ(screen.Frame(), BRect(0, 0, 799, 599));
    EXPECT_FALSE(BScreen(screen_id{3}).IsValid());
    // The project's palette: entry 0 black, lookups land on a near entry.
    EXPECT_EQ(screen.IndexForColor(0, 0, 0), 0);
    EXPECT_EQ(screen.ColorForIndex(0), make_color(0, 0, 0));
    for (rgb_color c : {make_color(255, 0, 0), make_color(0, 153, 255), make_color(255, 255, 255)}) {
        const rgb_color found = screen.ColorForIndex(screen.IndexForColor(c));
        // The three channel differences are summed and may total at most 24. The channels are
        // widened to int before subtracting, so a negative difference does not wrap.
        EXPECT_LE(std::abs(found.red - c.red) + std::abs(found.green - c.green) +
                      std::abs(found.blue - c.blue),
                  24);
    }
}

} // namespace
