#include "host/player/job_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using vxplay::FeedEnd;
using vxplay::FeedResult;
using vxplay::JobThread;

constexpr auto kBound = std::chrono::seconds(30);

TEST(JobThread, RefusesBeforeStartAndAfterRefuseWithoutRunningTheJob) {
    JobThread jobs;
    bool ran = false;
    EXPECT_EQ(jobs.Run([&] { return ran = true, FeedResult{}; }).end, FeedEnd::kStopped);
    std::string error;
    ASSERT_TRUE(jobs.Start("job thread test", "test", error)) << error;
    EXPECT_EQ(jobs.Run([] { return FeedResult{FeedEnd::kRefused, "ran"}; }).message, "ran");
    jobs.Refuse();
    EXPECT_EQ(jobs.Run([&] { return ran = true, FeedResult{}; }).end, FeedEnd::kStopped);
    EXPECT_FALSE(ran);
}

// Callers on several threads at once: the jobs take turns, all on the one
// thread, and each caller gets its own job's result.
TEST(JobThread, JobsFromSeveralCallersNeverOverlapNorSwapResults) {
    JobThread jobs;
    std::string error;
    ASSERT_TRUE(jobs.Start("job thread test", "test", error)) << error;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<thread_id> jobThread{-1};
    std::atomic<bool> otherThread{false};
    constexpr int kCallers = 4, kJobsEach = 50;
    std::vector<std::future<bool>> callers;
    for (int caller = 0; caller < kCallers; caller++) {
        callers.push_back(std::async(std::launch::async, [&, caller] {
            bool ownResults = true;
            for (int i = 0; i < kJobsEach; i++) {
                const std::string mine = std::to_string(caller) + "/" + std::to_string(i);
                FeedResult result = jobs.Run([&, mine] {
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    thread_id self = find_thread(nullptr);
                    thread_id expected = -1;
                    if (!jobThread.compare_exchange_strong(expected, self) && expected != self)
                        otherThread = true;
                    std::this_thread::yield();
                    running.fetch_sub(1);
                    return FeedResult{FeedEnd::kRefused, mine};
                });
                ownResults = ownResults && result.message == mine;
            }
            return ownResults;
        }));
    }
    for (auto& caller : callers) {
        ASSERT_EQ(caller.wait_for(kBound), std::future_status::ready);
        EXPECT_TRUE(caller.get()) << "a caller got another job's result";
    }
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(otherThread);
    EXPECT_NE(jobThread.load(), find_thread(nullptr));
}

// Join waits for the job in progress, whose caller still gets its result.
TEST(JobThread, JoinLetsTheRunningJobFinishForItsCaller) {
    auto jobs = std::make_unique<JobThread>();
    std::string error;
    ASSERT_TRUE(jobs->Start("job thread test", "test", error)) << error;
    std::promise<void> started;
    std::atomic<bool> release{false};
    auto caller = std::async(std::launch::async, [&] {
        return jobs->Run([&] {
            started.set_value();
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return FeedResult{FeedEnd::kDone, "finished"};
        });
    });
    ASSERT_EQ(started.get_future().wait_for(kBound), std::future_status::ready);
    auto joiner = std::async(std::launch::async, [&] { jobs->Join(); });
    EXPECT_EQ(joiner.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "Join returned while a job was running";
    release = true;
    ASSERT_EQ(joiner.wait_for(kBound), std::future_status::ready);
    ASSERT_EQ(caller.wait_for(kBound), std::future_status::ready);
    EXPECT_EQ(caller.get().message, "finished");
    EXPECT_EQ(jobs->Run([] { return FeedResult{}; }).end, FeedEnd::kStopped);
}

} // namespace
