#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Looper.h"
#include "tests/support/Wait.h"

namespace {

enum : uint32 {
    kRecord = make_type_code('R', 'E', 'C', 'D'),
    kBlock = make_type_code('B', 'L', 'C', 'K'), // the handler waits for the journal's gate
    kQuitHere = make_type_code('Q', 'H', 'E', 'R'),
};

// What a looper saw, kept outside it because Quit() deletes the looper.
struct Journal {
    std::mutex lock;
    std::vector<uint32> handled;
    std::vector<std::string> texts;
    std::vector<const BHandler*> handlers;
    std::vector<const BHandler*> returnHandlers;
    bool lockedWhileHandling = true;
    bool ranOnLooperThread = true;
    bool returnedFromQuit = false;
    thread_id startedOn = -1, endedOn = -1;
    bool lockedAtEnd = false;
    Event entered, gate, deleted;

    void Handle(BLooper* looper, BHandler* handler, BMessage* message) {
        std::lock_guard guard(lock);
        handled.push_back(message->what);
        handlers.push_back(handler);
        returnHandlers.push_back(message->ReturnHandler());
        texts.push_back(message->GetString("text", ""));
        lockedWhileHandling = lockedWhileHandling && looper->IsLocked();
        ranOnLooperThread = ranOnLooperThread && find_thread(nullptr) == looper->Thread();
    }
    std::vector<uint32> Handled() {
        std::lock_guard guard(lock);
        return handled;
    }
};

class TestLooper : public BLooper {
public:
    TestLooper(Journal* journal, const char* name = "test looper") : BLooper(name), fJournal(journal) {}
    ~TestLooper() override { fJournal->deleted.Signal(); }

    void MessageReceived(BMessage* message) override {
        fJournal->Handle(this, this, message);
        if (message->what == kBlock) {
            fJournal->entered.Signal();
            fJournal->gate.Wait();
        } else if (message->what == kQuitHere) {
            Quit();
            fJournal->returnedFromQuit = true; // never reached
        }
    }
    bool QuitRequested() override { return allowQuit.load(); }
    std::atomic<bool> allowQuit{true};

protected:
    void LoopStarted() override { fJournal->startedOn = find_thread(nullptr); }
    void LoopEnded() override {
        fJournal->endedOn = find_thread(nullptr);
        fJournal->lockedAtEnd = IsLocked();
    }

private:
    Journal* fJournal;
};

class RecordingHandler : public BHandler {
public:
    RecordingHandler(Journal* journal) : BHandler("recorder"), fJournal(journal) {}
    void MessageReceived(BMessage* message) override { fJournal->Handle(Looper(), this, message); }

private:
    Journal* fJournal;
};

// Lock() and PostMessage() on a looper that was deleted: the library looks the
// address up before touching the object. UBSan's vptr check would read the dead
// object at the call itself, so it is off for these two calls.
__attribute__((no_sanitize("vptr"))) bool lock_gone(BLooper* looper) {
    return looper->Lock();
}
__attribute__((no_sanitize("vptr"))) status_t post_to_gone(BLooper* looper) {
    return looper->PostMessage(kRecord);
}

class LooperTest : public ::testing::Test {
protected:
    void SetUp() override {
        looper = new TestLooper(&journal);
        thread = looper->Run();
        ASSERT_GT(thread, 0);
    }
    void TearDown() override {
        if (looper && BLooper::LockLooper(looper))
            looper->Quit();
    }
    // Waits until the looper has handled everything posted so far.
    bool Settled() {
        return eventually([&] { return looper->IsIdle(); });
    }
    void Forget() { looper = nullptr; }

public:
    Journal journal;
    TestLooper* looper = nullptr;
    thread_id thread = -1;
};

TEST_F(LooperTest, HandlesMessagesInOrderOnItsThreadWithTheLock) {
    thread_info info;
    ASSERT_EQ(get_thread_info(thread, &info), B_OK);
    EXPECT_EQ(std::string(info.name), "test looper");
    EXPECT_EQ(looper->Thread(), thread);
    for (uint32 what : {make_type_code('O', 'N', 'E', ' '), make_type_code('T', 'W', 'O', ' '),
                        make_type_code('T', 'H', 'R', 'E')})
        ASSERT_EQ(looper->PostMessage(what), B_OK);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(journal.Handled(),
              (std::vector<uint32>{make_type_code('O', 'N', 'E', ' '), make_type_code('T', 'W', 'O', ' '),
                                   make_type_code('T', 'H', 'R', 'E')}));
    EXPECT_TRUE(journal.lockedWhileHandling);
    EXPECT_TRUE(journal.ranOnLooperThread);
    EXPECT_EQ(journal.startedOn, thread);
}

TEST_F(LooperTest, PostCopiesAndReturnsWhileTheLooperIsBusy) {
    ASSERT_TRUE(looper->Lock()); // the loop cannot handle anything now
    BMessage message(kRecord);
    message.AddString("text", "original");
    ASSERT_EQ(looper->PostMessage(&message), B_OK);
    message.ReplaceString("text", "changed after posting");
    EXPECT_FALSE(looper->IsIdle());
    EXPECT_FALSE(BLooper::AllIdle());
    looper->Unlock();
    ASSERT_TRUE(Settled());
    std::lock_guard guard(journal.lock);
    EXPECT_EQ(journal.texts, std::vector<std::string>{"original"});
}

// While the looper's thread handles a message it holds the lock: another
// thread's Lock() waits until the handler has returned.
TEST_F(LooperTest, LockExcludesOtherThreadsWhileAMessageIsHandled) {
    ASSERT_EQ(looper->PostMessage(kBlock), B_OK);
    ASSERT_TRUE(journal.entered.Wait());
    EXPECT_EQ(looper->LockingThread(), thread);
    EXPECT_EQ(looper->LockWithTimeout(20000), B_TIMED_OUT);
    EXPECT_EQ(looper->LockWithTimeout(0), B_TIMED_OUT);
    EXPECT_FALSE(looper->IsIdle());
    EXPECT_FALSE(BLooper::AllIdle());
    journal.gate.Signal();
    ASSERT_EQ(looper->LockWithTimeout(kEventLimit), B_OK);
    EXPECT_TRUE(looper->IsLocked());
    looper->Unlock();
}

TEST_F(LooperTest, LockIsRecursiveAndOwned) {
    ASSERT_TRUE(looper->Lock());
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(looper->CountLocks(), 2);
    EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));
    thread_id other = spawn_thread(
        [](void* data) -> status_t {
            auto* self = static_cast<LooperTest*>(data);
            return self->looper->IsLocked() ? 1 : 0;
        },
        "other", B_NORMAL_PRIORITY, this);
    resume_thread(other);
    status_t result = -1;
    ASSERT_EQ(wait_for_thread(other, &result), B_OK);
    EXPECT_EQ(result, 0);
    looper->Unlock();
    EXPECT_TRUE(looper->IsLocked());
    looper->Unlock();
    EXPECT_FALSE(looper->IsLocked());
    EXPECT_EQ(looper->LockingThread(), -1);
}

// Quit from another thread (holding the lock): the loop stops, its thread ends,
// the object is deleted, and the hooks ran on the looper's own thread.
TEST_F(LooperTest, QuitFromAnotherThread) {
    BLooper* gone = looper;
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
    Forget();
    EXPECT_TRUE(journal.deleted.Wait(0));
    EXPECT_TRUE(thread_gone(thread));
    EXPECT_EQ(journal.endedOn, thread);
    EXPECT_FALSE(journal.lockedAtEnd);
    EXPECT_FALSE(BLooper::IsValid(gone));
    EXPECT_FALSE(BLooper::LockLooper(gone));
    EXPECT_FALSE(lock_gone(gone));
    EXPECT_NE(post_to_gone(gone), B_OK);
    EXPECT_TRUE(BLooper::AllIdle());
}

struct OwnQuitCase {
    const char* how;
    uint32 what;
};

class LooperOwnQuitTest : public LooperTest, public ::testing::WithParamInterface<OwnQuitCase> {};

// Quit from the looper's own thread ends the loop and deletes the object; the
// handler never continues after Quit().
TEST_P(LooperOwnQuitTest, QuitsAndDeletes) {
    BLooper* gone = looper;
    ASSERT_EQ(looper->PostMessage(GetParam().what), B_OK);
    Forget();
    ASSERT_TRUE(journal.deleted.Wait());
    ASSERT_TRUE(eventually([&] { return thread_gone(thread); }));
    EXPECT_FALSE(journal.returnedFromQuit);
    EXPECT_EQ(journal.endedOn, thread);
    EXPECT_FALSE(journal.lockedAtEnd);
    EXPECT_FALSE(BLooper::IsValid(gone));
    EXPECT_FALSE(BLooper::LockLooper(gone));
    EXPECT_FALSE(lock_gone(gone));
}

INSTANTIATE_TEST_SUITE_P(Ways, LooperOwnQuitTest,
                         ::testing::Values(OwnQuitCase{"Quit", kQuitHere},
                                           OwnQuitCase{"QuitRequested", B_QUIT_REQUESTED}),
                         [](const auto& info) { return std::string(info.param.how); });

TEST_F(LooperTest, RefusedQuitRequestKeepsRunning) {
    looper->allowQuit = false;
    ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
    ASSERT_EQ(looper->PostMessage(kRecord), B_OK);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(BLooper::IsValid(looper));
    EXPECT_EQ(journal.Handled(), std::vector<uint32>{kRecord});
}

// A thread already waiting for the lock when the looper quits is sent away.
TEST_F(LooperTest, WaitingLockAnswersFalseWhenTheLooperQuits) {
    ASSERT_TRUE(looper->Lock());
    struct Waiter {
        BLooper* looper;
        std::atomic<int> result{-1};
    } waiter{looper};
    thread_id other = spawn_thread(
        [](void* data) -> status_t {
            auto* w = static_cast<Waiter*>(data);
            w->result = w->looper->Lock() ? 1 : 0;
            return B_OK;
        },
        "lock waiter", B_NORMAL_PRIORITY, &waiter);
    resume_thread(other);
    ASSERT_TRUE(eventually([&] {
        thread_info info;
        return get_thread_info(other, &info) == B_OK && info.state == B_THREAD_WAITING;
    }));
    looper->Quit();
    Forget();
    ASSERT_EQ(wait_for_thread(other, nullptr), B_OK);
    EXPECT_EQ(waiter.result.load(), 0);
}

// The lock is a semaphore wait, so a thread blocked on it can be killed there
// and the lock stays usable.
TEST_F(LooperTest, ThreadWaitingForTheLockCanBeKilled) {
    ASSERT_TRUE(looper->Lock());
    thread_id other = spawn_thread(
        [](void* data) -> status_t {
            static_cast<BLooper*>(data)->Lock();
            return B_OK;
        },
        "doomed locker", B_NORMAL_PRIORITY, looper);
    resume_thread(other);
    ASSERT_TRUE(eventually([&] {
        thread_info info;
        return get_thread_info(other, &info) == B_OK && info.state == B_THREAD_WAITING;
    }));
    EXPECT_EQ(kill_thread(other), B_OK);
    EXPECT_TRUE(thread_gone(other));
    looper->Unlock();
    ASSERT_EQ(looper->PostMessage(kRecord), B_OK);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(journal.Handled(), std::vector<uint32>{kRecord});
}

TEST(LooperNeverRunTest, QuitJustDeletes) {
    Journal journal;
    auto* looper = new TestLooper(&journal, "idle looper");
    ASSERT_EQ(looper->PostMessage(kRecord), B_OK); // queued, never handled
    EXPECT_TRUE(BLooper::AllIdle());               // a looper that does not run is not waited for
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
    EXPECT_TRUE(journal.deleted.Wait(0));
    EXPECT_TRUE(journal.Handled().empty());
    EXPECT_FALSE(BLooper::IsValid(looper));
}

struct DropCase {
    const char* how;
    bool deleteHandler;
};

class LooperTargetTest : public LooperTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(LooperTargetTest, MessagesForAGoneHandlerAreDropped) {
    auto* handler = new RecordingHandler(&journal);
    ASSERT_TRUE(looper->Lock());
    looper->AddHandler(handler);
    BMessage message(kRecord);
    ASSERT_EQ(looper->PostMessage(&message, handler), B_OK);
    ASSERT_EQ(looper->PostMessage(kRecord), B_OK);
    if (GetParam().deleteHandler) {
        delete handler;
    } else {
        EXPECT_TRUE(looper->RemoveHandler(handler));
        EXPECT_EQ(handler->Looper(), nullptr);
    }
    looper->Unlock();
    ASSERT_TRUE(Settled());
    {
        std::lock_guard guard(journal.lock);
        EXPECT_EQ(journal.handlers, std::vector<const BHandler*>{looper});
    }
    if (!GetParam().deleteHandler)
        delete handler;
}

INSTANTIATE_TEST_SUITE_P(Ways, LooperTargetTest,
                         ::testing::Values(DropCase{"removed", false}, DropCase{"deleted", true}),
                         [](const auto& info) { return std::string(info.param.how); });

TEST_F(LooperTest, TargetsPreferredHandlerAndReturnAddress) {
    RecordingHandler handler(&journal), other(&journal), reply(&journal);
    ASSERT_TRUE(looper->Lock());
    looper->AddHandler(&handler);
    looper->AddHandler(&reply);
    EXPECT_EQ(handler.Looper(), looper);
    EXPECT_EQ(looper->CountHandlers(), 3); // the looper itself comes first
    EXPECT_EQ(looper->HandlerAt(0), looper);
    looper->SetPreferredHandler(&handler);
    looper->Unlock();

    BMessage message(kRecord);
    EXPECT_EQ(looper->PostMessage(&message), B_OK);
    EXPECT_EQ(looper->PostMessage(&message, looper, &reply), B_OK);
    EXPECT_EQ(looper->PostMessage(&message, &other), B_MISMATCHED_HANDLER);
    ASSERT_TRUE(Settled());
    {
        std::lock_guard guard(journal.lock);
        EXPECT_EQ(journal.handlers, (std::vector<const BHandler*>{&handler, looper}));
        EXPECT_EQ(journal.returnHandlers, (std::vector<const BHandler*>{nullptr, &reply}));
    }
    ASSERT_TRUE(looper->Lock());
    looper->RemoveHandler(&handler);
    looper->RemoveHandler(&reply);
    EXPECT_EQ(looper->PreferredHandler(), nullptr);
    looper->Unlock();
}

// Windows override DispatchMessage to route messages; the looper must call it
// for every message it delivers.
class RoutingLooper : public BLooper {
public:
    RoutingLooper(Journal* journal) : BLooper("router"), fJournal(journal) {}
    void DispatchMessage(BMessage* message, BHandler* handler) override {
        BHandler* to = handler;
        message->FindPointer("route", reinterpret_cast<void**>(&to));
        BLooper::DispatchMessage(message, to);
    }
    void MessageReceived(BMessage* message) override { fJournal->Handle(this, this, message); }

private:
    Journal* fJournal;
};

TEST(LooperRoutingTest, DispatchMessageIsTheRoute) {
    Journal journal;
    auto* looper = new RoutingLooper(&journal);
    RecordingHandler view(&journal);
    looper->AddHandler(&view);
    looper->Run();
    BMessage routed(kRecord);
    routed.AddPointer("route", &view);
    ASSERT_EQ(looper->PostMessage(&routed), B_OK);
    ASSERT_EQ(looper->PostMessage(&routed, nullptr, &view), B_OK);
    ASSERT_EQ(looper->PostMessage(kRecord), B_OK);
    ASSERT_TRUE(eventually([&] { return looper->IsIdle(); }));
    {
        std::lock_guard guard(journal.lock);
        EXPECT_EQ(journal.handlers, (std::vector<const BHandler*>{&view, &view, looper}));
    }
    ASSERT_TRUE(looper->Lock());
    looper->RemoveHandler(&view);
    looper->Quit();
}

} // namespace

namespace {

// A thread that posts to a handler whenever it has a looper, as the engine's
// change notice does for the panel's lists, while the looper's owner attaches
// and detaches the handler (a view moved between tabs). The handler's looper
// is read without the looper's lock: it must be a clean read (the thread
// sanitizer's build reports it otherwise), and always the looper or null.
TEST_F(LooperTest, HandlersLooperIsReadSafelyWhileItIsAttachedAndDetached) {
    BHandler handler("moved between tabs");
    std::atomic<bool> done{false};
    std::atomic<int> strange{0};
    std::thread poster([&] {
        while (!done.load()) {
            BLooper* seen = handler.Looper();
            if (seen != nullptr && seen != looper)
                strange++;
        }
    });
    for (int i = 0; i < 2000; i++) {
        ASSERT_TRUE(looper->Lock());
        looper->AddHandler(&handler);
        looper->RemoveHandler(&handler);
        looper->Unlock();
    }
    done = true;
    poster.join();
    EXPECT_EQ(strange.load(), 0);
    EXPECT_EQ(handler.Looper(), nullptr);
}

} // namespace
