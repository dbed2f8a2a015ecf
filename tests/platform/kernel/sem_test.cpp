#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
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

// Units go to waiters in arrival order: a large request at the head is not
// overtaken by later small ones.
TEST_F(SemTest, WaitersAreServedInArrivalOrder) {
    sem_id sem = Make(0);
    sem_id done = Make(0);
    Acquirer big{sem, 2, done}, small{sem, 1, done};
    thread_id first = Start(&big);
    ASSERT_TRUE(eventually([&] { return parked_on(first, sem); }));
    thread_id second = Start(&small);
    ASSERT_TRUE(eventually([&] { return parked_on(second, sem); }));

    ASSERT_EQ(release_sem(sem), B_OK);
    int32 count = -1;
    ASSERT_EQ(get_sem_count(sem, &count), B_OK);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(parked_on(second, sem));

    ASSERT_EQ(release_sem_etc(sem, 2, 0), B_OK);
    ASSERT_TRUE(Finished(done, 2));
    EXPECT_EQ(big.result.load(), B_OK);
    EXPECT_EQ(small.result.load(), B_OK);
    wait_for_thread(first, nullptr);
    wait_for_thread(second, nullptr);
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
