// Bounded waits for every test: a test waiting for an event fails after a while
// instead of hanging.
#pragma once

#include <functional>

#include "platform/kernel/OS.h"

constexpr bigtime_t kEventLimit = 20000000; // 20 s: generous, machines are shared and sanitizers slow

// Polls `condition` until it holds or the limit passes.
inline bool eventually(const std::function<bool()>& condition, bigtime_t limit = kEventLimit) {
    const bigtime_t end = system_time() + limit;
    while (!condition()) {
        if (system_time() > end)
            return false;
        snooze(500);
    }
    return true;
}

// True once `thread` is parked on `sem`.
inline bool parked_on(thread_id thread, sem_id sem) {
    thread_info info;
    return get_thread_info(thread, &info) == B_OK && info.state == B_THREAD_WAITING && info.sem == sem;
}

inline bool thread_gone(thread_id thread) {
    thread_info info;
    return get_thread_info(thread, &info) == B_BAD_THREAD_ID;
}

// A one-shot event another thread signals; waits are bounded.
class Event {
public:
    Event() : fSem(create_sem(0, "test event")) {}
    ~Event() { delete_sem(fSem); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Signal() { release_sem(fSem); }
    // True when signalled within the limit; consumes the signal.
    bool Wait(bigtime_t limit = kEventLimit) {
        return acquire_sem_etc(fSem, 1, B_RELATIVE_TIMEOUT, limit) == B_OK;
    }

private:
    sem_id fSem;
};
