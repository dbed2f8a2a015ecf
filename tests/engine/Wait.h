// Bounded waits: a test waiting for an event fails after a while instead of
// hanging.
#pragma once

#include <functional>

#include "platform/kernel/OS.h"

constexpr bigtime_t kEventLimit = 20000000; // generous: machines are shared and sanitizers slow

inline bool eventually(const std::function<bool()>& condition, bigtime_t limit = kEventLimit) {
    const bigtime_t end = system_time() + limit;
    while (!condition()) {
        if (system_time() > end)
            return false;
        snooze(500);
    }
    return true;
}

inline bool parked_on(thread_id thread, sem_id sem) {
    thread_info info;
    return get_thread_info(thread, &info) == B_OK && info.state == B_THREAD_WAITING && info.sem == sem;
}
