// What the soak's plug-in image and the soak program share: one ledger in a
// library both link, so that the image (loaded by the engine) and the
// program count into the same figures.
#pragma once

#include <atomic>
#include <cstdint>

// One instance of the soak's plug-in. Every instance ever made stays on the
// ledger's list, reachable (the image may be unloaded before the process
// ends), so that a late call finds it marked dead.
struct SoakInstance {
    std::atomic<bool> alive{true};
    SoakInstance* next = nullptr;
};

struct SoakLedger {
    std::atomic<SoakInstance*> instances{nullptr};
    std::atomic<int64_t> instantiated{0};
    std::atomic<int64_t> destroyed{0};
    std::atomic<int64_t> destroyedTwice{0};     // a second destroy of one instance
    std::atomic<int64_t> calledAfterDestroy{0}; // any entry on a destroyed instance
    std::atomic<int64_t> directCalls{0};
    std::atomic<int64_t> windowCalls{0};
    std::atomic<int64_t> screenModified{0};
    std::atomic<int64_t> answeredTimedOut{0}; // faults the image injected
    std::atomic<int64_t> answeredFailure{0};
    // Blocks the plug-ins saw: the feeder numbers each block in its first
    // two samples, and the highest number seen counts each block once.
    std::atomic<int64_t> highestBlock{0};
    std::atomic<int64_t> blocksSeen{0};
    // Injection: answers per thousand calls.
    std::atomic<int32_t> timedOutPerMille{20};
    std::atomic<int32_t> failurePerMille{5};
};

// [any thread] The one ledger of the process.
extern "C" SoakLedger* soak_ledger();
