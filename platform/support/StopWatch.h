#pragma once

#include "platform/support/SupportDefs.h"

// A stopwatch running from construction, in microseconds, not counting spans
// spent suspended. Silent: it never prints, whatever `silent` says.
class BStopWatch {
public:
    explicit BStopWatch(const char* name, bool silent = false);
    ~BStopWatch();
    BStopWatch(const BStopWatch&) = delete;
    BStopWatch& operator=(const BStopWatch&) = delete;

    void Suspend();
    void Resume();
    bigtime_t ElapsedTime() const;
    void Reset();
    const char* Name() const;

private:
    const char* fName;
    bigtime_t fStart;
    bigtime_t fSuspendTime;
    bool fSuspended;
};

// The clock the stopwatches read. Tests install their own so that time limits
// can be tested without sleeping; nullptr restores the system clock.
typedef bigtime_t (*stopwatch_clock)(void);
void set_stopwatch_clock(stopwatch_clock clock);
bigtime_t stopwatch_now();
