// The image's entries as the host sees them, a fresh engine, closing and
// quitting, and the image started as a program.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/automation/Automation.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Screen.h"
#include "platform/interface/View.h"
#include "tests/engine/EngineTest.h"
#include "tests/support/ImageSymbols.h"

// Checks the engine image from outside, through its exported symbols, its descriptor and the host
// table, and the engine's inner state through FFTVisualInspector, from creation over the close box
// to destruction. The fixture's fHost owns the engine, and resetting it destroys the engine, so
// whatever is needed afterwards, such as thread and semaphore ids or the ops table, has to be
// fetched first. What other threads bring about is polled with eventually instead of being read
// once. The last test runs the image as a child process, which gets this environment.
extern char** environ;

namespace {

TEST(EngineImageTest, ExportsOnlyItsEntryAndTheEnginePointer) {
    // The whole set is compared, so one more exported symbol fails the test just as a missing one
    // does.
    EXPECT_EQ(exported_symbols(VX_ENGINE_IMAGE), (std::set<std::string>{"get_plugin_list", "win"}));
}

TEST(EngineImageTest, OffersOneDescriptor) {
    plugin_descriptor** list = EngineImage::Get().PluginList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list[0], nullptr);
    // A null pointer ends the list, so one descriptor means that the second entry is null.
    EXPECT_EQ(list[1], nullptr);
    const plugin_descriptor& d = *list[0];
    EXPECT_EQ(d.magic, 0x64657363u);
    EXPECT_EQ(d.descriptor_version, 3);
    EXPECT_STREQ(d.id, "sp-fftv");
    EXPECT_EQ(d.plugin_version, 1);
    EXPECT_EQ(d.flags, 4u);
    EXPECT_STREQ(d.name, "Vortaxis");
    EXPECT_EQ(d.about, nullptr);
    ASSERT_NE(d.configure, nullptr);
    EXPECT_EQ(d.configure(nullptr), nullptr);
    EXPECT_NE(d.instantiate, nullptr);
    EXPECT_NE(d.destroy, nullptr);
    // A credit line and a contact line, each ended by a line feed, and one more.
    const std::string credit = d.about_text;
    // For a text such as "a\nb\n\n", first is 1 and second is 3, and what remains from second on
    // is exactly the two closing line feeds.
    const size_t first = credit.find('\n');
    ASSERT_NE(first, std::string::npos);
    const size_t second = credit.find('\n', first + 1);
    EXPECT_GT(first, 0u) << "a credit line";
    EXPECT_GT(second, first + 1) << "a contact line";
    EXPECT_EQ(credit.substr(second), "\n\n");
}

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, InstantiateHandsOutTheHostTableAndTheEngine) {
    visual_ops_host* ops = Host().Ops();
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(ops->magic, 0x76697375u);
    EXPECT_EQ(ops->ops_version, 3);
    EXPECT_NE(ops->file_changed, nullptr);
    EXPECT_NE(ops->filter, nullptr);
    ASSERT_NE(ops->configure, nullptr);
    EXPECT_EQ(ops->configure(Engine()), nullptr);
    EXPECT_EQ(ops->reserved5, nullptr);
    EXPECT_EQ(ops->reserved6, nullptr);

    void* symbol = nullptr;
    // The symbol's address is that of the pointer variable itself, hence the pointer to a pointer:
    // each later read of *latest sees what the image has stored there by then.
    ASSERT_EQ(get_image_symbol(EngineImage::Get().Image(), "win", B_SYMBOL_TYPE_DATA, &symbol), B_OK);
    FFTVisual** latest = static_cast<FFTVisual**>(symbol);
    EXPECT_EQ(*latest, Engine());
    {
        EngineHost second;
        EXPECT_EQ(*latest, second.Engine()) << "the latest engine";
        // Destroys the fixture's engine while the second one lives, so Engine() is not used from
        // here on. The second engine goes at the closing brace, before the last check.
        fHost.reset();
        EXPECT_EQ(*latest, second.Engine()) << "deleting an older engine leaves it";
    }
    EXPECT_EQ(*latest, nullptr) << "cleared with the engine it points at";
}

TEST_F(LifecycleTest, AFreshEngineIsHiddenWithParkedThreadsAndEmptyChains) {
    FFTVisual* engine = Engine();
    // The title, the views and the focus belong to the window's looper, so they are read with its
    // lock held.
    ASSERT_TRUE(engine->Lock());
    EXPECT_STREQ(engine->Title(), "FFT Window");
    EXPECT_TRUE(engine->IsHidden());
    // Both edges count: 739 - 100 + 1 = 640 wide and 579 - 100 + 1 = 480 high, the same size as
    // the bitmap below.
    EXPECT_EQ(engine->Frame(), BRect(100, 100, 739, 579));
    EXPECT_EQ(engine->Type(), B_TITLED_WINDOW);
    EXPECT_EQ(engine->Flags(), uint32(B_NOT_RESIZABLE | B_NOT_ZOOMABLE));
    BView* events = engine->FindView("event view");
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(engine->CurrentFocus(), events);
    EXPECT_EQ(events->Frame(), engine->Bounds());
    engine->Unlock();

    BBitmap* bitmap = FFTVisualInspector::Bitmap(engine);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 639, 479));
    EXPECT_EQ(bitmap->ColorSpace(), BScreen(B_MAIN_SCREEN_ID).ColorSpace());
    EXPECT_EQ(FFTVisualInspector::MiniMode(engine), 0);
    EXPECT_FALSE(FFTVisualInspector::Quitting(engine));
    EXPECT_FALSE(FFTVisualInspector::Connected(engine));

    struct Sem {
        const char* name;
        int32 count;
    };
    // The order is that of the inspector's index. A count of 0 makes the first waiter park until a
    // release; a count of 1 is a lock that nobody holds.
    const Sem sems[] = {
        {"direct sem", 0},         {"indirect sem", 0}, {"mini window sem", 0}, {"Independant window sem", 0},
        {"direct window lock", 1}, {"data lock", 1},    {"connect lock", 1}};
    for (int i = 0; i < 7; i++) {
        sem_info info;
        ASSERT_EQ(get_sem_info(FFTVisualInspector::Semaphore(engine, i), &info), B_OK);
        EXPECT_STREQ(info.name, sems[i].name);
        EXPECT_EQ(info.count, sems[i].count) << sems[i].name;
    }

    // Every cell thread first waits for frame 0's turn.
    const sem_id start = FFTVisualInspector::MiniSem(engine);
    for (int32 cell = 0; cell < kCellCount; cell++) {
        const thread_id thread = FFTVisualInspector::MiniThread(engine, cell);
        // A new thread may not have reached its semaphore yet, so its state is polled.
        EXPECT_TRUE(eventually([&] { return parked_on(thread, start); })) << "cell " << cell;
        thread_info info;
        ASSERT_EQ(get_thread_info(thread, &info), B_OK);
        EXPECT_STREQ(info.name, "Mini Window Thread");
        EXPECT_EQ(info.priority, 15);
        EXPECT_EQ(FFTVisualInspector::MiniArgs(engine, cell).cell, cell);
        EXPECT_EQ(FFTVisualInspector::MiniArgs(engine, cell).owner, engine);
        EXPECT_EQ(FFTVisualInspector::Cell(engine, cell), nullptr);
        EXPECT_EQ(FFTVisualInspector::Cursor(engine, cell), nullptr);
    }
    const thread_id separate = FFTVisualInspector::IndependentThread(engine);
    EXPECT_TRUE(eventually([&] { return parked_on(separate, FFTVisualInspector::IndependentSem(engine)); }));
    thread_info info;
    ASSERT_EQ(get_thread_info(separate, &info), B_OK);
    EXPECT_STREQ(info.name, "Separate Window Thread");
    EXPECT_EQ(info.priority, 15);
    EXPECT_EQ(FFTVisualInspector::Independent(engine), nullptr);
    EXPECT_EQ(FFTVisualInspector::Handlers(engine), nullptr);
}

TEST_F(LifecycleTest, TheDestroyedEngineLeavesNoThreadOrSemaphoreBehind) {
    FFTVisual* engine = Engine();
    // The ids are copied while the engine exists, because they can't be asked of it once it is
    // gone.
    std::vector<sem_id> sems;
    for (int i = 0; i < 7; i++)
        sems.push_back(FFTVisualInspector::Semaphore(engine, i));
    sems.push_back(FFTVisualInspector::MiniSemOdd(engine));
    for (int32 cell = 0; cell < kCellCount; cell++)
        sems.push_back(FFTVisualInspector::IdleSem(engine, cell));
    std::vector<thread_id> threads;
    for (int32 cell = 0; cell < kCellCount; cell++)
        threads.push_back(FFTVisualInspector::MiniThread(engine, cell));
    threads.push_back(FFTVisualInspector::IndependentThread(engine));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 63, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), -1, 0));
    // One drawn frame, so that the engine is destroyed after its threads have worked and not just
    // in their first wait.
    ASSERT_EQ(Frame(), 0);

    Recorder::Get().ClearCalls();
    fHost.reset();
    EXPECT_EQ(Recorder::Get().Calls(Slot::Destroy).size(), 3u);
    for (sem_id sem : sems) {
        sem_info info;
        // An id that still gives its info belongs to a semaphore that was left behind.
        EXPECT_NE(get_sem_info(sem, &info), B_OK);
    }
    for (thread_id thread : threads) {
        thread_info info;
        EXPECT_NE(get_thread_info(thread, &info), B_OK);
    }
}

TEST_F(LifecycleTest, TheCloseBoxHidesTheWindowAndRefusesEveryFurtherBlock) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    ASSERT_EQ(Frame(), 0);
    EXPECT_FALSE(Engine()->IsHidden());
    Automation automation;
    ASSERT_EQ(automation.ClickCloseBox("FFT Window"), B_OK);
    EXPECT_TRUE(Engine()->IsHidden());
    EXPECT_EQ(automation.FindWindow("FFT Window"), nullptr);
    EXPECT_TRUE(FFTVisualInspector::Quitting(Engine()));
    // Drops the calls of the frame drawn above, so that an empty record proves the refused blocks
    // reached no subscriber.
    Recorder::Get().ClearCalls();
    EXPECT_EQ(Host().Filter(test_block(64)), -1);
    EXPECT_EQ(Host().Filter(test_block(64)), -1);
    EXPECT_TRUE(Recorder::Get().Calls().empty());
    // The window stays; adding shows it again, but nothing is drawn any more.
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 1, 0));
    EXPECT_FALSE(Engine()->IsHidden());
    EXPECT_EQ(Host().Filter(test_block(64)), -1);
}

// Like the control panel's lists: a view that registers for the change notice
// and unregisters when it is deleted.
class ListLike : public BView {
public:
    ListLike(EngineHost& host, const char* name)
        : BView(BRect(0, 0, 9, 9), name, B_FOLLOW_NONE, 0), fEngine(host.Engine()) {}
    // A window deletes the views attached to it, so this runs when the panel goes. The engine's
    // pointer was taken at construction, so the host object isn't needed here.
    ~ListLike() override { TEST_ENGINE_METHOD(PseudoRemoveHandler)(fEngine, this); }

private:
    FFTVisual* fEngine;
};

TEST_F(LifecycleTest, QuittingClosesTheWindowsOfTheRegisteredHandlers) {
    BWindow* panel = new BWindow(BRect(50, 50, 249, 249), "Panel", B_TITLED_WINDOW, 0);
    BWindow* other = new BWindow(BRect(300, 50, 399, 149), "Other", B_TITLED_WINDOW, 0);
    ASSERT_TRUE(panel->Lock());
    for (const char* name : {"active", "available"}) {
        ListLike* list = new ListLike(Host(), name);
        // The panel owns the view from here on, so the test never deletes it.
        panel->AddChild(list);
        Host().PseudoAddHandler(list);
    }
    panel->Unlock();
    panel->Show();
    // This handler belongs to no looper, so there is no window to close for it. It lives on the
    // stack and outlasts the Destroy call.
    BHandler loose("loose");
    Host().PseudoAddHandler(&loose);
    other->Show();

    Host().Destroy();
    // Both lists' window has gone (once, although two of its views were
    // registered); a window without registered handlers stays.
    EXPECT_TRUE(eventually([&] { return !BLooper::IsValid(panel); }));
    EXPECT_TRUE(BLooper::IsValid(other));
    ASSERT_TRUE(other->Lock());
    // Quit needs the window locked and deletes it, so no Unlock follows.
    other->Quit();
}

TEST_F(LifecycleTest, AfterDestroyTheEntriesRefuseTheOldEngine) {
    visual_ops_host* ops = Host().Ops();
    FFTVisual* engine = Engine();
    fHost.reset();
    std::vector<int16> block = test_block(64);
    // The pointer is stale by now and serves only as a value to be refused. The filter answers -1;
    // the two calls after it return nothing to check, so the test asks only that they come back.
    EXPECT_EQ(ops->filter(engine, block.data(), 64, nullptr), -1);
    ops->file_changed(engine, const_cast<char*>("/music/late.flac"));
    EngineImage::Get().PluginList()[0]->destroy(nullptr, engine);
}

// Runs the image as a program with stdin not a terminal; its exit status and output.
int run_as_program(std::string* output) {
    // Returns the exit status when the program ended by itself, -1 when the pipe or the start
    // failed, -2 when it had to be killed for taking too long, and -3 when a signal ended it.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char* argv[] = {const_cast<char*>(VX_ENGINE_IMAGE), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, VX_ENGINE_IMAGE, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies of the write end. Closing this one, whether or not the start
    // succeeded, leaves the parent with the read end alone.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return -1;
    }
    // Without this a read would block while the child runs and prints nothing, and the time limit
    // of eventually would never be looked at.
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    const bool ended = eventually([&] {
        char buffer[4096];
        ssize_t got;
        // Emptied on each poll, because a child that fills the pipe would block in its write and
        // never end.
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            output->append(buffer, size_t(got));
        return waitpid(child, &status, WNOHANG) == child;
    });
    char buffer[4096];
    ssize_t got;
    // The child may have written between the last read and its end, so the rest is fetched once
    // more.
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output->append(buffer, size_t(got));
    close(pipeEnds[0]);
    if (!ended) {
        kill(child, SIGKILL);
        // SIGKILL can't be ignored, so this blocking wait comes back, and it reaps the child so
        // that no zombie stays.
        waitpid(child, &status, 0);
        return -2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

TEST(EngineProgramTest, StartedAsAProgramItShowsItsAboutAlertOnceAndEnds) {
    std::string output;
    EXPECT_EQ(run_as_program(&output), 0) << output;
    for (const char* text : {"About Vortaxis Plugin", "FFT plugin for SoundPlay.", "OK"})
        EXPECT_NE(output.find(text), std::string::npos) << text << " missing from:\n" << output;
    const size_t first = output.find("About Vortaxis Plugin");
    EXPECT_EQ(output.find("About Vortaxis Plugin", first + 1), std::string::npos) << "shown once";
}

} // namespace
