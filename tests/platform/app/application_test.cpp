/*
 * Checks the life of a BApplication: be_app is set while the object exists, GetAppInfo describes
 * the running process, and Run() works on the thread that calls it until the application quits.
 * The run test starts the loop on a second thread, waits on events for it to handle a message and
 * to return, and ends it in a different way for each parameter.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>

#include "platform/app/Application.h"
#include "tests/support/Wait.h"

namespace {

constexpr const char* kSignature = "application/x-vnd.brev-fftvisualplugin";

class TestApplication : public BApplication {
public:
    TestApplication() : BApplication(kSignature) {}
    void MessageReceived(BMessage* message) override {
        // Stored before the signal below, so that a test woken by `handled` reads the thread that
        // took the message.
        handledOn = find_thread(nullptr);
        if (message->what == make_type_code('Q', 'U', 'I', 'T'))
            Quit(); // from the loop's own thread: Run() returns after this message
        handled.Signal();
    }
    std::atomic<thread_id> handledOn{-1};
    Event handled;
};

TEST(ApplicationTest, IsTheProcessApplicationWithItsSignatureAndFile) {
    EXPECT_EQ(be_app, nullptr);
    {
        TestApplication app;
        EXPECT_EQ(be_app, &app);
        EXPECT_STREQ(app.Signature(), kSignature);
        app_info info;
        ASSERT_EQ(app.GetAppInfo(&info), B_OK);
        EXPECT_STREQ(info.signature, kSignature);
        EXPECT_EQ(info.team, getpid());
        char self[PATH_MAX];
        // readlink adds no terminating zero, so the string is built from the returned length.
        ssize_t length = readlink("/proc/self/exe", self, sizeof self);
        ASSERT_GT(length, 0);
        EXPECT_EQ(info.ref.path, std::string(self, size_t(length)));
        EXPECT_EQ(info.ref.path.front(), '/');
    }
    EXPECT_EQ(be_app, nullptr);
}

struct QuitCase {
    // Also the last part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* how;
    uint32 what;    // posted to end the loop from inside, or 0
    bool fromOther; // Quit() from another thread
};

class ApplicationRunTest : public ::testing::TestWithParam<QuitCase> {};

// Run() runs the loop on the calling thread until the application quits.
TEST_P(ApplicationRunTest, RunReturnsOnQuit) {
    TestApplication app;
    Event returned;
    // Atomic because the loop's thread writes them while the test's thread reads them.
    std::atomic<thread_id> runner{-1}, runResult{-1};
    std::thread loop([&] {
        runner = find_thread(nullptr);
        runResult = app.Run();
        returned.Signal();
    });
    // The new thread may not have reached Run() yet; the message has to be accepted and handled
    // either way.
    ASSERT_EQ(app.PostMessage(make_type_code('H', 'E', 'L', 'O')), B_OK);
    ASSERT_TRUE(app.handled.Wait());
    EXPECT_EQ(app.handledOn.load(), runner.load());
    EXPECT_TRUE(app.IsRunning());

    if (GetParam().fromOther)
        app.Quit();
    else
        ASSERT_EQ(app.PostMessage(GetParam().what), B_OK);
    const bool ended = returned.Wait();
    EXPECT_TRUE(ended);
    if (!ended) {
        loop.detach();
        return;
    }
    loop.join();
    // Run() answers with the id of the thread it ran on.
    EXPECT_EQ(runResult.load(), runner.load());
    EXPECT_FALSE(app.IsRunning());
    // The application object outlives its loop, and its lock still works.
    EXPECT_TRUE(app.Lock());
    app.Unlock();
    // Once the loop has ended, a message must be refused rather than queued for nobody.
    EXPECT_NE(app.PostMessage(make_type_code('L', 'A', 'T', 'E')), B_OK);
}

// The last argument names each case after `how`, as in
// Ways/ApplicationRunTest.RunReturnsOnQuit/QuitRequested.
INSTANTIATE_TEST_SUITE_P(Ways, ApplicationRunTest,
                         ::testing::Values(QuitCase{"QuitFromOtherThread", 0, true},
                                           QuitCase{"QuitRequested", B_QUIT_REQUESTED, false},
                                           QuitCase{"QuitFromOwnThread", make_type_code('Q', 'U', 'I', 'T'),
                                                    false}),
                         [](const auto& info) { return std::string(info.param.how); });

} // namespace
