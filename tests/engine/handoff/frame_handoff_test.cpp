// The frame hand-off on the platform's semaphores: every thread started draws
// each frame exactly once, whether the frames come back to back (the threads
// look for their units before they park) or apart (they park), and a thread
// looking for units never takes them ahead of one already queued.
#include "engine/frame_handoff.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/OS.h"

namespace {

constexpr int32 kCells = 16;

// The engine's render loops reduced to counting: each cell thread records
// the frame it was started for.
class CountingCrew {
public:
    CountingCrew()
        : fStart{create_sem(0, "mini window sem"), create_sem(0, "mini window sem (odd frames)")},
          fSeparateStart(create_sem(0, "Independant window sem")), fDone(create_sem(0, "direct sem")),
          fSeparateDone(create_sem(0, "indirect sem")) {
        for (int32 cell = 0; cell < kCells; cell++) {
            fArgs[cell] = {this, cell};
            fThreads.push_back(
                spawn_thread(CellLoop, "Mini Window Thread", B_DISPLAY_PRIORITY, &fArgs[cell]));
        }
        fThreads.push_back(spawn_thread(SeparateLoop, "Separate Window Thread", B_DISPLAY_PRIORITY, this));
        for (thread_id thread : fThreads)
            resume_thread(thread);
    }
    ~CountingCrew() {
        for (sem_id sem : {fStart[0], fStart[1], fSeparateStart, fDone, fSeparateDone})
            delete_sem(sem);
        for (thread_id thread : fThreads) {
            status_t ignored;
            wait_for_thread(thread, &ignored);
        }
    }

    // [frame thread] One frame on every thread; true when each drew it once.
    bool Frame() {
        fFrame.fetch_add(1, std::memory_order_relaxed);
        run_frame(FrameHandOff{fStart[fTurn], fSeparateStart, fDone, fSeparateDone, &fToWake}, fFrameWaits,
                  true, kCells, nullptr, 0);
        fTurn ^= 1;
        bool once = fSeparateDrew.exchange(0) == 1;
        for (std::atomic<int32>& drew : fDrew)
            once = drew.exchange(0) == 1 && once;
        return once;
    }

private:
    struct Args {
        CountingCrew* crew;
        int32 cell;
    };
    static status_t CellLoop(void* data) {
        auto* args = static_cast<Args*>(data);
        CountingCrew* crew = args->crew;
        WaitMemory waits;
        for (int turn = 0; await_frame(crew->fStart[turn], waits); turn ^= 1) {
            pass_wake_on(crew->fStart[turn], crew->fToWake);
            crew->fDrew[args->cell].fetch_add(1);
            finish_frame(crew->fDone);
        }
        return B_OK;
    }
    static status_t SeparateLoop(void* data) {
        auto* crew = static_cast<CountingCrew*>(data);
        WaitMemory waits;
        while (await_frame(crew->fSeparateStart, waits)) {
            crew->fSeparateDrew.fetch_add(1);
            finish_frame(crew->fSeparateDone);
        }
        return B_OK;
    }

    sem_id fStart[2], fSeparateStart, fDone, fSeparateDone;
    int fTurn = 0;
    WaitMemory fFrameWaits;
    std::atomic<int32> fToWake{0};
    std::atomic<int64> fFrame{0};
    std::atomic<int32> fDrew[kCells] = {};
    std::atomic<int32> fSeparateDrew{0};
    Args fArgs[kCells];
    std::vector<thread_id> fThreads;
};

// Ends the program when a test has not finished in time: a lost unit would
// leave the frame thread waiting for ever.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : fThread([this, limit] {
              std::unique_lock lock(fLock);
              if (!fDone.wait_for(lock, limit, [this] { return fFinished; })) {
                  std::fprintf(stderr, "the hand-off did not finish in time\n");
                  _exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(fLock);
            fFinished = true;
        }
        fDone.notify_one();
        fThread.join();
    }

private:
    std::mutex fLock;
    std::condition_variable fDone;
    bool fFinished = false;
    std::thread fThread;
};

TEST(FrameHandOffTest, EveryThreadDrawsEachFrameOnceBackToBackAndApart) {
    const Watchdog watchdog(std::chrono::seconds(60));
    CountingCrew crew;
    // Back to back, then apart (every wait long: nobody spins), then back to
    // back again, so that threads go from spinning to parking and back.
    for (int32 frame = 0; frame < 2000; frame++)
        ASSERT_TRUE(crew.Frame()) << "back to back, frame " << frame;
    for (int32 frame = 0; frame < 20; frame++) {
        std::this_thread::sleep_for(std::chrono::microseconds(3 * kShortWait));
        ASSERT_TRUE(crew.Frame()) << "apart, frame " << frame;
    }
    for (int32 frame = 0; frame < 2000; frame++)
        ASSERT_TRUE(crew.Frame()) << "back to back again, frame " << frame;
}

TEST(FrameHandOffTest, ALookForUnitsNeverTakesThemAheadOfAQueuedWaiter) {
    const sem_id sem = create_sem(0, "shared");
    std::atomic<bool> queuedDone{false}, spinnerDone{false};
    // Queued first, for two units.
    std::thread queued([&] {
        EXPECT_EQ(acquire_sem_etc(sem, 2, 0, 0), B_OK);
        queuedDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // it is parked by now
    std::thread spinner([&] {
        bigtime_t lastWait = 0; // short: it looks before it parks
        EXPECT_EQ(acquire_after_short_spin(sem, 1, lastWait), B_OK);
        spinnerDone = true;
    });
    std::this_thread::sleep_for(std::chrono::microseconds(kShortWait / 4));
    // One unit: the queued waiter needs two, and the spinner may not take it.
    release_sem(sem);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(queuedDone);
    EXPECT_FALSE(spinnerDone) << "took a unit ahead of the queued waiter";
    release_sem(sem);
    queued.join();
    EXPECT_FALSE(spinnerDone);
    release_sem(sem);
    spinner.join();
    int32 left = -1;
    EXPECT_EQ(get_sem_count(sem, &left), B_OK);
    EXPECT_EQ(left, 0);
    delete_sem(sem);
}

} // namespace
