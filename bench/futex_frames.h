// The floor of a frame hand-off: as many threads as the engine has, woken and
// collected with nothing but two futexes: a generation counter they wait on
// and a done counter the last of them wakes the frame's thread with. The
// hand-off and real-time figures measure the engine against it.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "platform/support/SupportDefs.h"

inline long Futex(std::atomic<uint32>& word, int operation, uint32 value) {
    static_assert(sizeof(std::atomic<uint32>) == sizeof(uint32) && std::atomic<uint32>::is_always_lock_free);
    return syscall(SYS_futex, reinterpret_cast<uint32*>(&word), operation | FUTEX_PRIVATE_FLAG, value,
                   nullptr, nullptr, 0);
}

// [one frame thread] Threads start at construction and end at destruction.
class FutexFrames {
public:
    explicit FutexFrames(int32 threads) : fThreadCount(uint32(threads)) {
        for (uint32 i = 0; i < fThreadCount; i++)
            fThreads.emplace_back([this] { Loop(); });
    }

    ~FutexFrames() {
        fStopping.store(true, std::memory_order_relaxed);
        fGeneration.fetch_add(1, std::memory_order_release);
        Futex(fGeneration, FUTEX_WAKE, INT_MAX);
        for (std::thread& thread : fThreads)
            thread.join();
    }

    // [frame thread] Starts a generation, wakes every thread and waits until
    // each has counted itself done.
    void Frame() {
        fDone.store(0, std::memory_order_relaxed);
        fGeneration.fetch_add(1, std::memory_order_release);
        Futex(fGeneration, FUTEX_WAKE, INT_MAX);
        for (uint32 done; (done = fDone.load(std::memory_order_acquire)) != fThreadCount;)
            Futex(fDone, FUTEX_WAIT, done);
    }

private:
    void Loop() {
        uint32 seen = 0;
        for (;;) {
            uint32 generation;
            while ((generation = fGeneration.load(std::memory_order_acquire)) == seen)
                Futex(fGeneration, FUTEX_WAIT, seen);
            seen = generation;
            if (fStopping.load(std::memory_order_relaxed))
                return;
            if (fDone.fetch_add(1, std::memory_order_acq_rel) + 1 == fThreadCount)
                Futex(fDone, FUTEX_WAKE, 1);
        }
    }

    const uint32 fThreadCount;
    std::atomic<uint32> fGeneration{0};
    std::atomic<uint32> fDone{0};
    std::atomic<bool> fStopping{false};
    std::vector<std::thread> fThreads;
};
