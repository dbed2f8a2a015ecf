// The server runs threads only while windows exist; an application that quits
// leaves none behind.
#include <dirent.h>

#include <thread>

#include "platform/app/Application.h"
#include "platform/interface/Alert.h"
#include "tests/platform/server/direct_fixture.h"

namespace {

int32 thread_count() {
    int32 count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

using LifecycleTest = ServerTest;

TEST_F(LifecycleTest, AnApplicationThatQuitsLeavesNoThreadBehind) {
    const int32 before = thread_count();
    auto* app = new BApplication("application/x-vnd.test-lifecycle");
    std::thread runner([app] { app->Run(); });

    auto* main = new BWindow(BRect(50, 50, 349, 249), "Main", B_TITLED_WINDOW, B_QUIT_ON_WINDOW_CLOSE);
    main->Show();
    auto* direct = new RecordingDirectWindow(BRect(400, 50, 599, 199));
    direct->Show();
    ASSERT_TRUE(direct->WaitFor([](const DirectCall& c) { return mode_of(c) == B_DIRECT_START; }));
    auto* extra = new BWindow(BRect(100, 300, 199, 399), "Extra", B_TITLED_WINDOW, 0);
    extra->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_GT(thread_count(), before);

    // Closing the main window asks the application to quit; the program then
    // quits what is left, as an application does on its way out.
    ASSERT_EQ(automation->ClickCloseBox("Main"), B_OK);
    runner.join();
    app_server_quit_all_windows();
    delete app;
    EXPECT_TRUE(eventually([&] { return thread_count() == before; }))
        << thread_count() << " threads, " << before << " before";
}

TEST_F(LifecycleTest, QuitAllWindowsQuitsEveryWindowAndTheServerCanStop) {
    for (int i = 0; i < 3; i++)
        (new BWindow(BRect(10.0f * i, 30, 100, 100), "Many", B_TITLED_WINDOW, 0))->Show();
    new BWindow(BRect(10, 30, 100, 100), "Hidden", B_TITLED_WINDOW, 0);
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_EQ(app_server_stop(), B_BUSY);
    app_server_quit_all_windows();
    EXPECT_TRUE(automation->WindowTitles().empty());
    EXPECT_EQ(app_server_stop(), B_OK);
}

} // namespace
