// Pacing by the monotonic clock, as a player feeds blocks: each step sleeps
// until its own tick, so that time spent in a step does not shift the next.
#pragma once

#include <stdint.h>
#include <time.h>

// [one thread] Advances `tick` by `period` nanoseconds and sleeps until it.
inline void sleep_until_next_tick(timespec& tick, int64_t period) {
    tick.tv_nsec += long(period);
    while (tick.tv_nsec >= 1000000000) {
        tick.tv_nsec -= 1000000000;
        tick.tv_sec++;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &tick, nullptr) != 0)
        continue;
}
