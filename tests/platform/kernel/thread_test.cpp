/*
 * Exercises the platform's thread calls: spawning, resuming, waiting, killing, exiting, renaming
 * and looking up threads. A test hands a Probe to a small thread body, which raises the probe's
 * stage as it goes, so the test can tell from outside how far the body got. Tests that need a
 * thread parked or gone poll for that state before they act. The probe lives on the test's stack,
 * so on its normal path a test sees its thread end before it returns.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/kernel/OS.h"
#include "tests/support/Wait.h"

namespace {

// What a test thread saw of itself, and how far it got.
struct Probe {
    sem_id sem = -1;
    std::atomic<thread_id> self{-1};
    // 0 until the body runs, 1 once it reaches its wait or its end, 2 if it got past the call that
    // parks or ends it.
    std::atomic<int> stage{0};
    // A plain string, not an atomic: tests may read it only after wait_for_thread has returned.
    std::string kernelName; // written by the thread before it ends
};

status_t record_and_return(void* data) {
    auto* probe = static_cast<Probe*>(data);
    probe->self = find_thread(nullptr);
    // Linux keeps 15 bytes of name plus the terminator, and pthread_getname_np fails on a buffer
    // shorter than 16.
    char name[16] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    probe->kernelName = name;
    probe->stage = 1;
    return 1234;
}

// Parks on the probe's semaphore, holding memory that only its unwinding frees.
status_t park_on_sem(void* data) {
    auto* probe = static_cast<Probe*>(data);
    auto held = std::make_unique<std::string>(100, 'x');
    // Set before the wait begins, so stage 1 alone does not prove that the thread is parked; tests
    // check its state as well.
    probe->stage = 1;
    acquire_sem(probe->sem);
    probe->stage = 2;
    return B_OK;
}

status_t park_in_snooze(void* data) {
    auto* probe = static_cast<Probe*>(data);
    // 100 characters outgrow the string's inline buffer, so both the string object and its text
    // are on the heap and would leak without unwinding.
    auto held = std::make_unique<std::string>(100, 'y');
    probe->stage = 1;
    // 60 seconds in microseconds: a kill has to interrupt the sleep, since the tests do not wait
    // it out.
    snooze(60 * 1000000);
    probe->stage = 2;
    return B_OK;
}

status_t kill_self(void* data) {
    auto* probe = static_cast<Probe*>(data);
    probe->stage = 1;
    kill_thread(find_thread(nullptr));
    // Reached only if kill_thread came back to a thread that killed itself; EndTest expects stage
    // 1.
    probe->stage = 2;
    return B_OK;
}

status_t exit_early(void* data) {
    static_cast<Probe*>(data)->stage = 1;
    // The argument takes the place of the return value: wait_for_thread must report 77, not the
    // B_OK below.
    exit_thread(77);
    static_cast<Probe*>(data)->stage = 2;
    return B_OK;
}

// The checks are EXPECTs because gtest's ASSERT macros cannot be used in a function that returns a
// value; the id comes back even if one fails.
thread_id start(thread_func func, Probe* probe, const char* name = "test thread") {
    thread_id thread = spawn_thread(func, name, B_NORMAL_PRIORITY, probe);
    EXPECT_GT(thread, 0);
    EXPECT_EQ(resume_thread(thread), B_OK);
    return thread;
}

TEST(ThreadTest, SpawnedThreadWaitsSuspendedUntilResumed) {
    Probe probe;
    thread_id thread = spawn_thread(record_and_return, "Mini Window Thread", B_DISPLAY_PRIORITY, &probe);
    ASSERT_GT(thread, 0);
    thread_info info;
    ASSERT_EQ(get_thread_info(thread, &info), B_OK);
    EXPECT_EQ(info.state, B_THREAD_SUSPENDED);
    EXPECT_EQ(info.priority, B_DISPLAY_PRIORITY);
    EXPECT_EQ(std::string(info.name), "Mini Window Thread");
    EXPECT_EQ(probe.stage.load(), 0);

    ASSERT_EQ(resume_thread(thread), B_OK);
    status_t result = 0;
    ASSERT_EQ(wait_for_thread(thread, &result), B_OK);
    EXPECT_EQ(result, 1234);
    EXPECT_EQ(probe.self.load(), thread);
}

class ThreadNameTest : public ::testing::TestWithParam<std::string> {};

// The record keeps the whole name; the kernel's copy is cut to 15 bytes.
TEST_P(ThreadNameTest, InfoKeepsFullNameKernelGetsPrefix) {
    const std::string& name = GetParam();
    Probe probe;
    thread_id thread = spawn_thread(record_and_return, name.c_str(), B_NORMAL_PRIORITY, &probe);
    thread_info info;
    // The lookups by id and by name come before the resume: once running, the thread may end at
    // any moment and its record goes with it.
    ASSERT_EQ(get_thread_info(thread, &info), B_OK);
    EXPECT_EQ(std::string(info.name), name);
    EXPECT_EQ(find_thread(name.c_str()), thread);
    ASSERT_EQ(resume_thread(thread), B_OK);
    ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
    // "Separate Window Thread" must arrive as "Separate Window", exactly 15 bytes; shorter names
    // pass through substr unchanged.
    EXPECT_EQ(probe.kernelName, name.substr(0, 15));
}

// Lengths of 1, 15, 22 and 31 bytes: two that fit the kernel's limit, one of them exactly, and two
// that are cut.
INSTANTIATE_TEST_SUITE_P(Names, ThreadNameTest,
                         ::testing::Values("w", "exactly15chars.", "Separate Window Thread",
                                           "a name of thirty-one characters"));

TEST(ThreadTest, EveryThreadHasItsOwnStableId) {
    thread_id mine = find_thread(nullptr);
    EXPECT_GT(mine, 0);
    EXPECT_EQ(find_thread(nullptr), mine);
    thread_id other = -1;
    // A thread made without spawn_thread still gets an id when it asks for its own. The join makes
    // `other` safe to read afterwards.
    std::thread foreign([&] { other = find_thread(nullptr); });
    foreign.join();
    EXPECT_GT(other, 0);
    EXPECT_NE(other, mine);
    // The record of a thread the platform did not spawn goes with the thread.
    thread_info info;
    EXPECT_EQ(get_thread_info(other, &info), B_BAD_THREAD_ID);
    EXPECT_EQ(find_thread("no thread has this name"), B_NAME_NOT_FOUND);
}

TEST(ThreadTest, EndedThreadIdsAreInvalid) {
    Probe probe;
    thread_id thread = start(record_and_return, &probe);
    // Waiting for the end first makes the wait below a late one, on a thread whose record is
    // already gone.
    ASSERT_TRUE(eventually([&] { return thread_gone(thread); }));
    // A late wait still gets the return value.
    status_t result = 0;
    EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
    EXPECT_EQ(result, 1234);
    thread_info info;
    EXPECT_EQ(get_thread_info(thread, &info), B_BAD_THREAD_ID);
    EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
    EXPECT_EQ(kill_thread(thread), B_BAD_THREAD_ID);
    EXPECT_EQ(rename_thread(thread, "x"), B_BAD_THREAD_ID);
    EXPECT_EQ(set_thread_priority(thread, B_LOW_PRIORITY), B_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(987654, nullptr), B_BAD_THREAD_ID);
}

TEST(ThreadTest, PriorityAndNameCanChange) {
    Probe probe;
    thread_id thread = spawn_thread(record_and_return, "before", B_LOW_PRIORITY, &probe);
    // On success the call answers the previous priority rather than B_OK.
    EXPECT_EQ(set_thread_priority(thread, B_URGENT_DISPLAY_PRIORITY), B_LOW_PRIORITY);
    EXPECT_EQ(rename_thread(thread, "after"), B_OK);
    thread_info info;
    ASSERT_EQ(get_thread_info(thread, &info), B_OK);
    EXPECT_EQ(info.priority, B_URGENT_DISPLAY_PRIORITY);
    EXPECT_EQ(std::string(info.name), "after");
    EXPECT_EQ(resume_thread(thread), B_OK);
    EXPECT_NE(resume_thread(thread), B_OK); // already running, or already ended
    ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
    // The rename came before the first resume, so the kernel must see the new name and not the one
    // given to spawn_thread.
    EXPECT_EQ(probe.kernelName, "after");
}

struct KillCase {
    const char* where;
    thread_func func;
};

class KillTest : public ::testing::TestWithParam<KillCase> {};

// kill_thread ends a thread where it waits and returns once it is gone; the
// thread runs no further, and what its stack owned is released (ASan checks).
TEST_P(KillTest, EndsParkedThread) {
    Probe probe;
    probe.sem = create_sem(0, "never released");
    thread_id thread = start(GetParam().func, &probe);
    // Both conditions are needed: stage 1 shows the body has started, and the state shows it has
    // reached its wait, WAITING or ASLEEP.
    ASSERT_TRUE(eventually([&] {
        thread_info info;
        return probe.stage.load() == 1 && get_thread_info(thread, &info) == B_OK &&
               (info.state == B_THREAD_WAITING || info.state == B_THREAD_ASLEEP);
    }));
    EXPECT_EQ(kill_thread(thread), B_OK);
    EXPECT_TRUE(thread_gone(thread));
    EXPECT_EQ(kill_thread(thread), B_BAD_THREAD_ID);
    EXPECT_EQ(probe.stage.load(), 1);

    // The dead waiter left the queue: a released unit is there for others.
    ASSERT_EQ(release_sem(probe.sem), B_OK);
    // With a zero time-out this answers B_WOULD_BLOCK instead of waiting if the killed thread had
    // swallowed the unit.
    EXPECT_EQ(acquire_sem_etc(probe.sem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
    delete_sem(probe.sem);
}

INSTANTIATE_TEST_SUITE_P(Waits, KillTest,
                         ::testing::Values(KillCase{"semaphore", park_on_sem},
                                           KillCase{"snooze", park_in_snooze}),
                         [](const auto& info) { return std::string(info.param.where); });

TEST(ThreadTest, KilledWhileSuspendedNeverRuns) {
    Probe probe;
    thread_id thread = spawn_thread(record_and_return, "suspended", B_NORMAL_PRIORITY, &probe);
    EXPECT_EQ(kill_thread(thread), B_OK);
    EXPECT_TRUE(thread_gone(thread));
    EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
    EXPECT_EQ(probe.stage.load(), 0);
}

struct EndCase {
    const char* how;
    thread_func func;
    // False for kill_self: the test then only requires that the wait succeeds, whatever result it
    // hands out.
    bool checkResult;
    status_t result;
};

class EndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndTest, ThreadEndsAtOnce) {
    Probe probe;
    thread_id thread = start(GetParam().func, &probe);
    status_t result = 0;
    ASSERT_TRUE(eventually([&] { return thread_gone(thread); }));
    EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
    if (GetParam().checkResult) {
        EXPECT_EQ(result, GetParam().result);
    }
    EXPECT_EQ(probe.stage.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, EndTest,
                         ::testing::Values(EndCase{"kill_self", kill_self, false, 0},
                                           EndCase{"exit_thread", exit_early, true, 77}),
                         [](const auto& info) { return std::string(info.param.how); });

// Many waiters for one thread: one joins, the others still learn the result.
TEST(ThreadTest, SeveralWaitersGetTheResult) {
    Probe probe;
    probe.sem = create_sem(0, "gate");
    thread_id thread = spawn_thread(park_on_sem, "waited for", B_NORMAL_PRIORITY, &probe);
    resume_thread(thread);
    std::atomic<int> ok{0};
    std::thread a([&] { ok += wait_for_thread(thread, nullptr) == B_OK; });
    std::thread b([&] { ok += wait_for_thread(thread, nullptr) == B_OK; });
    // Only the target is known to be parked here. Either waiter may arrive after it has ended, and
    // must get B_OK all the same.
    ASSERT_TRUE(eventually([&] { return parked_on(thread, probe.sem); }));
    release_sem(probe.sem);
    a.join();
    b.join();
    EXPECT_EQ(ok.load(), 2);
    // The thread was released, not killed, so its body ran on past the semaphore.
    EXPECT_EQ(probe.stage.load(), 2);
    delete_sem(probe.sem);
}

} // namespace
