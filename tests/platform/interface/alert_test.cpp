#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/interface/Alert.h"
#include "tests/platform/server/server_fixture.h"

namespace {

// Runs Go() on a thread of its own, as a program's main thread would.
class AlertRun {
public:
    explicit AlertRun(BAlert* alert)
        : fThread([this, alert] {
              fChoice = alert->Go();
              fDone.Signal();
          }) {}
    ~AlertRun() { fThread.join(); }
    // The answer, or -100 when Go() did not return in time.
    int32 Choice() { return fDone.Wait() ? fChoice.load() : -100; }

private:
    std::atomic<int32> fChoice{-1};
    Event fDone;
    std::thread fThread;
};

// Standard input and output pointed elsewhere for one call.
class Redirected {
public:
    Redirected(int input) {
        std::fflush(stdout);
        fOut = std::tmpfile();
        fSavedIn = dup(STDIN_FILENO);
        fSavedOut = dup(STDOUT_FILENO);
        dup2(input, STDIN_FILENO);
        dup2(fileno(fOut), STDOUT_FILENO);
        std::clearerr(stdin);
    }
    ~Redirected() { Restore(); }
    std::string Restore() {
        if (fSavedOut < 0)
            return fText;
        std::fflush(stdout);
        dup2(fSavedIn, STDIN_FILENO);
        dup2(fSavedOut, STDOUT_FILENO);
        close(fSavedIn);
        close(fSavedOut);
        fSavedOut = -1;
        std::clearerr(stdin);
        std::rewind(fOut);
        char buffer[4096];
        size_t length = std::fread(buffer, 1, sizeof buffer, fOut);
        std::fclose(fOut);
        fText.assign(buffer, length);
        return fText;
    }

private:
    FILE* fOut;
    int fSavedIn, fSavedOut;
    std::string fText;
};

using AlertTest = ServerTest;

TEST_F(AlertTest, WithAutomationItIsAWindowWhoseButtonsAreClicked) {
    auto* alert = new BAlert("Question", "Keep the changes made to the\nsettings?", "Cancel", "Revert",
                             "Keep", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    AlertRun run(alert);
    ASSERT_TRUE(eventually([&] { return automation->FindWindow("Question") != nullptr; }));
    BWindow* window = automation->FindWindow("Question");
    EXPECT_EQ(automation->FindViewByLabel(window, "Delete"), nullptr);
    BView* revert = automation->FindViewByLabel(window, "Revert");
    ASSERT_NE(revert, nullptr);
    ASSERT_EQ(automation->ClickView(revert), B_OK);
    EXPECT_EQ(run.Choice(), 1);
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_EQ(automation->FindWindow("Question"), nullptr);
}

TEST_F(AlertTest, EnterPressesTheDefaultButtonAndTheModalAlertKeepsTheFront) {
    auto* other = new BWindow(BRect(20, 40, 219, 239), "Other", B_TITLED_WINDOW, 0);
    other->Show();
    auto* alert = new BAlert("About", "Text.", "Close", "OK");
    AlertRun run(alert);
    ASSERT_TRUE(eventually([&] { return automation->FindWindow("About") != nullptr; }));
    ASSERT_EQ(automation->Click(BPoint(30, 50)), B_OK);
    EXPECT_EQ(automation->WindowTitles().front(), "About");
    ASSERT_EQ(automation->KeyPress("\n"), B_OK);
    EXPECT_EQ(run.Choice(), 1);
    quit_window(other);
}

TEST_F(AlertTest, WithANormalFeelOtherWindowsComeToTheFront) {
    auto* other = new BWindow(BRect(20, 40, 219, 239), "Other", B_TITLED_WINDOW, 0);
    other->Show();
    auto* alert = new BAlert("About", "Text.", "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    alert->SetFeel(B_NORMAL_WINDOW_FEEL);
    AlertRun run(alert);
    ASSERT_TRUE(eventually([&] { return automation->FindWindow("About") != nullptr; }));
    ASSERT_EQ(automation->Click(BPoint(30, 50)), B_OK);
    EXPECT_EQ(automation->WindowTitles().front(), "Other");
    ASSERT_EQ(automation->ClickView(automation->FindViewByLabel(automation->FindWindow("About"), "OK")),
              B_OK);
    EXPECT_EQ(run.Choice(), 0);
    quit_window(other);
}

// A window that shows an about box from its own thread, as the control panel
// does for a plug-in's about function.
class AboutWindow : public BWindow {
public:
    AboutWindow() : BWindow(BRect(30, 50, 229, 149), "Panel", B_TITLED_WINDOW, 0) {}
    void MessageReceived(BMessage* message) override {
        if (message->what != kAbout)
            return BWindow::MessageReceived(message);
        auto* about = new BAlert("About VivodaDidid FFT", "VivodaDidid plugin for FFT Plugin.\n", "OK");
        about->SetFeel(B_NORMAL_WINDOW_FEEL);
        answer = about->Go();
    }
    static constexpr uint32 kAbout = make_type_code('A', 'B', 'O', 'T');
    std::atomic<int32> answer{-100}; // until Go() returns
};

TEST_F(AlertTest, AnAlertShownFromAWindowThreadCanBeAnswered) {
    auto* panel = new AboutWindow;
    panel->Show();
    panel->PostMessage(AboutWindow::kAbout);
    ASSERT_TRUE(eventually([&] { return automation->FindWindow("About VivodaDidid FFT") != nullptr; }));
    // The panel's thread waits in Go(): that counts as idle, so this works.
    BWindow* about = automation->FindWindow("About VivodaDidid FFT");
    ASSERT_EQ(automation->ClickView(automation->FindViewByLabel(about, "OK")), B_OK);
    EXPECT_EQ(panel->answer.load(), 0);
    EXPECT_EQ(automation->FindWindow("About VivodaDidid FFT"), nullptr);
    quit_window(panel);
}

// Its thread holds the panel's lock while it waits; whoever quits the panel
// ends the alert first, and the panel's lock is free again.
TEST_F(AlertTest, EndingTheAlertsAWindowWaitsInFreesItsLock) {
    auto* panel = new AboutWindow;
    panel->Show();
    panel->PostMessage(AboutWindow::kAbout);
    ASSERT_TRUE(eventually([&] { return automation->FindWindow("About VivodaDidid FFT") != nullptr; }));
    EXPECT_TRUE(automation->WaitsForAlert(panel));
    EXPECT_EQ(BLooper::LockLooperWithTimeout(panel, 50000), B_TIMED_OUT);
    EXPECT_EQ(end_alerts_waited_in(panel), 1);
    EXPECT_EQ(end_alerts_waited_in(panel), 0);
    ASSERT_EQ(BLooper::LockLooperWithTimeout(panel, 5000000), B_OK);
    EXPECT_EQ(panel->answer.load(), B_ERROR);
    EXPECT_FALSE(automation->WaitsForAlert(panel));
    panel->Quit();
    ASSERT_TRUE(eventually([&] { return automation->FindWindow("About VivodaDidid FFT") == nullptr; }));
}

TEST_F(AlertTest, WithoutDisplayOrAutomationTheTerminalAnswersTheDefaultAtOnce) {
    automation.reset();
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(write(input[1], "0\n", 2), 2); // not a terminal: never read
    close(input[1]);
    Redirected io(input[0]);
    auto* alert = new BAlert("About Vortaxis Plugin", "FFT plugin for SoundPlay.\n", "Cancel", "OK");
    const int32 choice = alert->Go();
    const std::string out = io.Restore();
    close(input[0]);
    EXPECT_EQ(choice, 1);
    for (const char* part : {"About Vortaxis Plugin", "FFT plugin for SoundPlay.", "[0] Cancel", "[1] OK"})
        EXPECT_NE(out.find(part), std::string::npos) << part << " in:\n" << out;
    EXPECT_TRUE(eventually([] { return app_server_stop() == B_OK; }));
}

TEST_F(AlertTest, OnATerminalTheChoiceIsRead) {
    automation.reset();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    struct Case {
        const char* typed;
        int32 choice;
    };
    // A number, a label, then nothing (the default); a bad answer asks again.
    const Case cases[] = {{"0\n", 0}, {"ok\n", 1}, {"\n", 1}, {"7\ncancel\n", 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(write(master, c.typed, std::strlen(c.typed)), ssize_t(std::strlen(c.typed)));
        Redirected io(terminal);
        const int32 choice = (new BAlert("Terminal", "Pick one.", "Cancel", "OK"))->Go();
        io.Restore();
        EXPECT_EQ(choice, c.choice) << c.typed;
    }
    close(terminal);
    close(master);
}

} // namespace
