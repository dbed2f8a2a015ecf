#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/OS.h"
#include "tests/support/Wait.h"

namespace {

// A thread that takes `count` units of `sem` and reports what it got.
struct Acquirer {
    sem_id sem = -1;
    int32 count = 1;
    sem_id done = -1;
    std::atomic<status_t> result{1};

    static status_t Run(void* data) {
        auto* self = static_cast<Acquirer*>(data);
        self->result = acquire_sem_etc(self->sem, self->count, 0, 0);
        release_sem(self->done);
        return B_OK;
    }
};

class SemTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (sem_id sem : fSems)
            delete_sem(sem);
    }
    sem_id Make(int32 count, const char* name = "test sem") {
        sem_id sem = create_sem(count, name);
        EXPECT_GT(sem, 0);
        fSems.push_back(sem);
        return sem;
    }
    thread_id Start(Acquirer* acquirer) {
        thread_id thread = spawn_thread(Acquirer::Run, "acquirer", B_NORMAL_PRIORITY, acquirer);
        EXPECT_GT(thread, 0);
        EXPECT_EQ(resume_thread(thread), B_OK);
        return thread;
    }
    // Waits (bounded) until `count` acquirers have reported.
    bool Finished(sem_id done, int32 count = 1) {
        return acquire_sem_etc(done, count, B_RELATIVE_TIMEOUT, kEventLimit) == B_OK;
    }
    std::vector<sem_id> fSems;
};

TEST_F(SemTest, InfoKeepsNameAndReportsFreeUnits) {
    const std::string longName = "Independant window sem";
    sem_id sem = Make(3, longName.c_str());
    sem_info info;
    ASSERT_EQ(get_sem_info(sem, &info), B_OK);
    EXPECT_EQ(info.sem, sem);
    EXPECT_EQ(std::string(info.name), longName);
    EXPECT_EQ(info.count, 3);
    ASSERT_EQ(acquire_sem_etc(sem, 2, 0, 0), B_OK);
    int32 count = -1;
    ASSERT_EQ(get_sem_count(sem, &count), B_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(get_sem_info(sem, &info), B_OK);
    EXPECT_EQ(info.latest_holder, find_thread(nullptr));
}

TEST_F(SemTest, IdsAreDistinctAndBadArgumentsAreRefused) {
    sem_id a = Make(0), b = Make(0);
    EXPECT_NE(a, b);
    EXPECT_EQ(create_sem(-1, "negative"), B_BAD_VALUE);
    EXPECT_EQ(acquire_sem_etc(a, 0, 0, 0), B_BAD_VALUE);
    EXPECT_EQ(release_sem_etc(a, 0, 0), B_BAD_VALUE);
    EXPECT_EQ(get_sem_count(a, nullptr), B_BAD_VALUE);
}

struct TryCase {
    int32 initial;
    int32 take;
    uint32 flags;
    bigtime_t timeout;
    status_t expected;
};

class SemTryTest : public SemTest, public ::testing::WithParamInterface<TryCase> {};

// Acquires that cannot be satisfied must not wait (zero time-out) or must give
// up (positive time-out) without taking any unit.
TEST_P(SemTryTest, AnswersWithoutTakingUnits) {
    const TryCase& c = GetParam();
    sem_id sem = Make(c.initial);
    EXPECT_EQ(acquire_sem_etc(sem, c.take, c.flags, c.timeout), c.expected);
    int32 count = -1;
    ASSERT_EQ(get_sem_count(sem, &count), B_OK);
    EXPECT_EQ(count, c.expected == B_OK ? c.initial - c.take : c.initial);
}

INSTANTIATE_TEST_SUITE_P(Timeouts, SemTryTest,
                         ::testing::Values(TryCase{0, 1, B_RELATIVE_TIMEOUT, 0, B_WOULD_BLOCK},
                                           TryCase{1, 2, B_RELATIVE_TIMEOUT, 0, B_WOULD_BLOCK},
                                           TryCase{1, 1, B_RELATIVE_TIMEOUT, 0, B_OK},
                                           TryCase{64, 64, B_RELATIVE_TIMEOUT, 0, B_OK},
                                           TryCase{0, 1, B_RELATIVE_TIMEOUT, 2000, B_TIMED_OUT},
                                           TryCase{3, 4, B_RELATIVE_TIMEOUT, 2000, B_TIMED_OUT},
                                           TryCase{0, 1, B_ABSOLUTE_TIMEOUT, 0, B_TIMED_OUT}));

TEST_F(SemTest, SixtyFourUnitAcquireWaitsForAllReleases) {
    sem_id sem = Make(0, "direct sem");
    sem_id done = Make(0);
    Acquirer acquirer{sem, 64, done};
    thread_id thread = Start(&acquirer);
    ASSERT_TRUE(eventually([&] { return parked_on(thread, sem); }));
    for (int i = 0; i < 63; i++)
        ASSERT_EQ(release_sem(sem), B_OK);
    // All or nothing: the 63 units stay free and the waiter stays parked.
    int32 count = -1;
    ASSERT_EQ(get_sem_count(sem, &count), B_OK);
    EXPECT_EQ(count, 63);
    EXPECT_TRUE(parked_on(thread, sem));
    EXPECT_EQ(acquirer.result.load(), 1);

    ASSERT_EQ(release_sem(sem), B_OK);
    ASSERT_TRUE(Finished(done));
    EXPECT_EQ(acquirer.result.load(), B_OK);
    ASSERT_EQ(get_sem_count(sem, &count), B_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
}

TEST_F(SemTest, ReleaseOfSixtyFourWakesSixtyFourParkedThreads) {
    sem_id sem = Make(0, "mini window sem");
    sem_id done = Make(0);
    Acquirer acquirers[64];
    std::vector<thread_id> threads;
    for (Acquirer& acquirer : acquirers) {
        acquirer.sem = sem;
        acquirer.count = 1;
        acquirer.done = done;
        threads.push_back(Start(&acquirer));
    }
    ASSERT_TRUE(eventually([&] {
        for (thread_id thread : threads)
            if (!parked_on(thread, sem))
                return false;
        return true;
    }));
    ASSERT_EQ(release_sem_etc(sem, 64, 0), B_OK);
    ASSERT_TRUE(Finished(done, 64));
    for (const Acquirer& acquirer : acquirers)
        EXPECT_EQ(acquirer.result.load(), B_OK);
    int32 count = -1;
    ASSERT_EQ(get_sem_count(sem, &count), B_OK);
    EXPECT_EQ(count, 0);
    for (thread_id thread : threads)
        EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
}

// The kernel's count of a thread's sleeps: a parked thread woken for nothing
// sleeps again and adds one.
long voluntary_switches(long tid) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    }
    return -1;
}

// An acquirer that first tells its kernel thread id.
struct CountedAcquirer : Acquirer {
    std::atomic<long> tid{0};
    static status_t Run(void* data) {
        auto* self = static_cast<CountedAcquirer*>(data);
        self->tid = syscall(SYS_gettid);
        return Acquirer::Run(data);
    }
};

// A frame's 64 cell threads park on one start semaphore: a release of a few
// units wakes the waiters it serves and nobody else, however many wait.
TEST_F(SemTest, AReleaseWakesOnlyTheWaitersItServes) {
    sem_id sem = Make(0, "mini window sem");
    sem_id done = Make(0);
    CountedAcquirer acquirers[64];
    std::vector<thread_id> threads;
    for (CountedAcquirer& acquirer : acquirers) {
        acquirer.sem = sem;
        acquirer.done = done;
        thread_id thread = spawn_thread(CountedAcquirer::Run, "acquirer", B_NORMAL_PRIORITY, &acquirer);
        ASSERT_GT(thread, 0);
        ASSERT_EQ(resume_thread(thread), B_OK);
        threads.push_back(thread);
    }
    ASSERT_TRUE(eventually([&] {
        for (thread_id thread : threads)
            if (!parked_on(thread, sem))
                return false;
        return true;
    }));
    // Settled in the kernel, not only recorded as waiting.
    snooze(20000);
    std::vector<long> before;
    for (const CountedAcquirer& acquirer : acquirers)
        before.push_back(voluntary_switches(acquirer.tid));

    for (int round = 0; round < 4; round++) {
        ASSERT_EQ(release_sem_etc(sem, 4, 0), B_OK);
        ASSERT_TRUE(Finished(done, 4));
    }
    // A waiter woken for another's units would have slept again by now.
    snooze(20000);
    int32 granted = 0;
    for (size_t i = 0; i < std::size(acquirers); i++) {
        if (acquirers[i].result.load() == B_OK) {
            granted++;
            continue;
        }
        EXPECT_EQ(voluntary_switches(acquirers[i].tid), before[i]) << "waiter " << i << " woke for nothing";
    }
    EXPECT_EQ(granted, 16);

    ASSERT_EQ(release_sem_etc(sem, 48, 0), B_OK);
    ASSERT_TRUE(Finished(done, 48));
    for (thread_id thread : threads)
        EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
}

TEST_F(SemTest, DeleteReleasesBlockedWaiterWithAnError) {
    sem_id sem = create_sem(0, "doomed");
    sem_id done = Make(0);
    Acquirer acquirer{sem, 1, done};
    thread_id thread = Start(&acquirer);
    ASSERT_TRUE(eventually([&] { return parked_on(thread, sem); }));
    ASSERT_EQ(delete_sem(sem), B_OK);
    ASSERT_TRUE(Finished(done));
    EXPECT_EQ(acquirer.result.load(), B_BAD_SEM_ID);
    EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);

    // Every operation on the deleted id answers B_BAD_SEM_ID.
    int32 count;
    sem_info info;
    EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_BAD_SEM_ID);
    EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
    EXPECT_EQ(get_sem_count(sem, &count), B_BAD_SEM_ID);
    EXPECT_EQ(get_sem_info(sem, &info), B_BAD_SEM_ID);
    EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);
}

// Units go to waiters in arrival order: a large request at the head is not
// overtaken by a later small one, until the head is served or leaves (its
// deadline passes, or its thread is killed).
struct HeadCase {
    const char* how;
    bigtime_t timeout; // of the head's acquire; 0: no deadline
    bool killed;
};

class SemHeadTest : public SemTest, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(SemHeadTest, ASmallRequestWaitsBehindTheHead) {
    const HeadCase& c = GetParam();
    sem_id sem = Make(0);
    sem_id done = Make(0);
    struct Head {
        sem_id sem;
        bigtime_t timeout;
        std::atomic<status_t> result{1};
    } head{sem, c.timeout};
    thread_id first = spawn_thread(
        [](void* data) -> status_t {
            auto* h = static_cast<Head*>(data);
            h->result = h->timeout ? acquire_sem_etc(h->sem, 2, B_RELATIVE_TIMEOUT, h->timeout)
                                   : acquire_sem_etc(h->sem, 2, 0, 0);
            return B_OK;
        },
        "head", B_NORMAL_PRIORITY, &head);
    ASSERT_EQ(resume_thread(first), B_OK);
    ASSERT_TRUE(eventually([&] { return parked_on(first, sem); }));
    Acquirer small{sem, 1, done};
    thread_id second = Start(&small);
    ASSERT_TRUE(eventually([&] { return parked_on(second, sem); }));

    ASSERT_EQ(release_sem(sem), B_OK);
    // One unit does not cover the head, and the small request may not pass it.
    int32 count = -1;
    ASSERT_EQ(get_sem_count(sem, &count), B_OK);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(parked_on(second, sem));

    status_t headResult = B_TIMED_OUT;
    if (c.killed) {
        ASSERT_EQ(kill_thread(first), B_OK);
    } else if (c.timeout == 0) {
        ASSERT_EQ(release_sem_etc(sem, 2, 0), B_OK); // two for the head, then one for the small request
        headResult = B_OK;
    }
    ASSERT_TRUE(Finished(done));
    EXPECT_EQ(small.result.load(), B_OK);
    EXPECT_EQ(wait_for_thread(second, nullptr), B_OK);
    if (!c.killed) {
        EXPECT_EQ(wait_for_thread(first, nullptr), B_OK);
        EXPECT_EQ(head.result.load(), headResult);
    }
    ASSERT_EQ(get_sem_count(sem, &count), B_OK);
    EXPECT_EQ(count, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, SemHeadTest,
                         ::testing::Values(HeadCase{"Served", 0, false}, HeadCase{"TimedOut", 300000, false},
                                           HeadCase{"Killed", 0, true}),
                         [](const auto& info) { return std::string(info.param.how); });

// A deadline that has not passed does not keep a waiter from units released
// in time, whether it is given as a span or as a point in time.
TEST_F(SemTest, WaiterWithDeadlineGetsUnitsReleasedInTime) {
    for (uint32 flags : {uint32(B_RELATIVE_TIMEOUT), uint32(B_ABSOLUTE_TIMEOUT)}) {
        sem_id sem = Make(0);
        sem_id done = Make(0);
        struct Timed {
            sem_id sem, done;
            uint32 flags;
            std::atomic<status_t> result{1};
        } timed{sem, done, flags};
        thread_id thread = spawn_thread(
            [](void* data) -> status_t {
                auto* t = static_cast<Timed*>(data);
                const bigtime_t timeout =
                    t->flags == B_ABSOLUTE_TIMEOUT ? system_time() + kEventLimit : kEventLimit;
                t->result = acquire_sem_etc(t->sem, 3, t->flags, timeout);
                release_sem(t->done);
                return B_OK;
            },
            "timed", B_NORMAL_PRIORITY, &timed);
        ASSERT_EQ(resume_thread(thread), B_OK);
        ASSERT_TRUE(eventually([&] { return parked_on(thread, sem); }));
        ASSERT_EQ(release_sem_etc(sem, 3, 0), B_OK);
        ASSERT_TRUE(Finished(done));
        EXPECT_EQ(timed.result.load(), B_OK) << "flags " << flags;
        EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
    }
}

// Threads taking and giving back several units at a time, some with short
// deadlines: no more units are ever out than the semaphore had, none is lost
// or invented, and no waiter sleeps through units meant for it.
TEST_F(SemTest, UnitsAreConservedUnderContention) {
    constexpr int32 kUnits = 4;
    struct Shared {
        sem_id sem;
        std::atomic<int32> out{0};
        std::atomic<int32> maxOut{0};
        std::atomic<int32> stuck{0};
    } shared{Make(kUnits, "pool")};
    auto worker = [](void* data) -> status_t {
        auto* s = static_cast<Shared*>(data);
        const int32 me = find_thread(nullptr);
        for (int i = 0; i < 1500; i++) {
            const int32 take = 1 + (me + i) % kUnits;
            const bool hurried = i % 7 == 0;
            const status_t got =
                acquire_sem_etc(s->sem, take, B_RELATIVE_TIMEOUT, hurried ? 50 : kEventLimit);
            if (got == B_TIMED_OUT && hurried)
                continue;
            if (got != B_OK) {
                s->stuck++;
                return got;
            }
            const int32 now = s->out.fetch_add(take) + take;
            int32 seen = s->maxOut.load();
            while (now > seen && !s->maxOut.compare_exchange_weak(seen, now))
                continue;
            s->out.fetch_sub(take);
            release_sem_etc(s->sem, take, 0);
        }
        return B_OK;
    };
    std::vector<thread_id> threads;
    for (int i = 0; i < 8; i++) {
        threads.push_back(spawn_thread(worker, "worker", B_NORMAL_PRIORITY, &shared));
        resume_thread(threads.back());
    }
    for (thread_id thread : threads)
        EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
    EXPECT_EQ(shared.stuck.load(), 0);
    EXPECT_LE(shared.maxOut.load(), kUnits);
    int32 count = -1;
    ASSERT_EQ(get_sem_count(shared.sem, &count), B_OK);
    EXPECT_EQ(count, kUnits);
}

// A deleted id stays dead while new semaphores are made: it never names one
// of them, so a late call with it cannot take or give their units.
TEST_F(SemTest, DeletedIdNeverNamesALaterSemaphore) {
    const sem_id old = create_sem(1, "old");
    ASSERT_GT(old, 0);
    ASSERT_EQ(delete_sem(old), B_OK);
    for (int i = 0; i < 300; i++) {
        const sem_id fresh = create_sem(1, "fresh");
        ASSERT_GT(fresh, 0);
        ASSERT_NE(fresh, old);
        EXPECT_EQ(release_sem(old), B_BAD_SEM_ID);
        int32 count = -1;
        ASSERT_EQ(get_sem_count(fresh, &count), B_OK);
        EXPECT_EQ(count, 1);
        ASSERT_EQ(delete_sem(fresh), B_OK);
    }
}

// Many threads passing one unit around: a lock built on a count-1 semaphore
// must exclude, and no unit may be lost or invented.
TEST_F(SemTest, CountOneSemaphoreExcludes) {
    struct Shared {
        sem_id lock;
        int counter = 0; // guarded by `lock` only: TSan reports a missing exclusion
    } shared{Make(1, "data lock")};
    auto worker = [](void* data) -> status_t {
        auto* s = static_cast<Shared*>(data);
        for (int i = 0; i < 2000; i++) {
            if (acquire_sem(s->lock) != B_OK)
                return B_ERROR;
            s->counter++;
            release_sem(s->lock);
        }
        return B_OK;
    };
    std::vector<thread_id> threads;
    for (int i = 0; i < 8; i++) {
        threads.push_back(spawn_thread(worker, "worker", B_NORMAL_PRIORITY, &shared));
        resume_thread(threads.back());
    }
    for (thread_id thread : threads) {
        status_t result = B_ERROR;
        EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
        EXPECT_EQ(result, B_OK);
    }
    EXPECT_EQ(shared.counter, 8 * 2000);
    int32 count = -1;
    ASSERT_EQ(get_sem_count(shared.lock, &count), B_OK);
    EXPECT_EQ(count, 1);
}

} // namespace
