// The floor of a frame hand-off: N threads woken and collected with nothing
// but futexes: a generation counter they wait on and a done counter the last
// of them wakes the frame's thread with. Flat, the frame thread wakes all of
// them in one call; as a tree (fanOut < N), it wakes fanOut of them and each
// thread that sees the new generation wakes up to fanOut more, from a count
// still to wake, before it counts itself done. The hand-off and real-time
// figures measure the engine against these.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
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
    // fanOut 0: flat.
    explicit FutexFrames(int32 threads, int32 fanOut = 0)
        : fThreadCount(uint32(threads)), fFanOut(fanOut > 0 ? uint32(fanOut) : uint32(threads)) {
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
        const uint32 first = std::min(fFanOut, fThreadCount);
        fToWake.store(fThreadCount - first, std::memory_order_relaxed);
        fGeneration.fetch_add(1, std::memory_order_release);
        Futex(fGeneration, FUTEX_WAKE, int(first));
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
            for (uint32 left = fToWake.load(std::memory_order_relaxed); left > 0;) {
                const uint32 units = std::min(left, fFanOut);
                if (fToWake.compare_exchange_weak(left, left - units, std::memory_order_relaxed)) {
                    Futex(fGeneration, FUTEX_WAKE, int(units));
                    break;
                }
            }
            if (fDone.fetch_add(1, std::memory_order_acq_rel) + 1 == fThreadCount)
                Futex(fDone, FUTEX_WAKE, 1);
        }
    }

    const uint32 fThreadCount;
    const uint32 fFanOut;
    std::atomic<uint32> fGeneration{0};
    std::atomic<uint32> fToWake{0};
    std::atomic<uint32> fDone{0};
    std::atomic<bool> fStopping{false};
    std::vector<std::thread> fThreads;
};
