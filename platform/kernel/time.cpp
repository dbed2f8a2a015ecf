#include <ctime>

#include "platform/kernel/OS.h"
#include "platform/kernel/kernel_private.h"

bigtime_t system_time() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Not noexcept: a thread killed while it sleeps unwinds out of here.
status_t snooze(bigtime_t microseconds) {
    if (microseconds <= 0)
        return B_OK;
    if (kernel_private::killable_sleep(microseconds))
        return B_OK;
    timespec wait{time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
    while (nanosleep(&wait, &wait) != 0) {
    }
    return B_OK;
}
