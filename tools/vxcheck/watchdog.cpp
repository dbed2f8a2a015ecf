/*
 * Times calls into a plug-in and ends the process when one hangs. PluginCall writes the call, its
 * context and its start time into the slot its thread holds, and zeroes the start time when it
 * ends. A detached thread scans the slots about every 10 ms. Late() measures even when
 * StartWatchdog was not called, but hangs are then not caught.
 */
#include "tools/vxcheck/watchdog.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "tools/vxcheck/report.h"

namespace vxcheck {

namespace {

// One slot per thread that calls a plug-in; slots are reused when a thread ends.
struct CallSlot {
    std::atomic<bool> used{false};
    std::atomic<int64_t> since{0}; // 0: not in a call
    std::atomic<const char*> call{nullptr};
    char context[160] = {};
};
constexpr int kSlotCount = 256;
CallSlot gSlots[kSlotCount];
std::atomic<int32_t> gBudgetMs{2000};

// The slot of the calling thread, taken on its first call.
struct ThreadSlot {
    int index = -1;
    ~ThreadSlot() {
        if (index >= 0)
            gSlots[index].used = false;
    }
    int Get() {
        if (index >= 0)
            return index;
        for (int i = 0; i < kSlotCount; i++) {
            bool expected = false;
            // The compare-exchange lets one thread win a free slot when several scan at once.
            if (gSlots[i].used.compare_exchange_strong(expected, true))
                return index = i;
        }
        // With all 256 slots taken the call is timed but not watched; index stays -1, so the next
        // call tries again.
        return -1;
    }
};
thread_local ThreadSlot tSlot;

void Watch() {
    for (;;) {
        usleep(10000);
        const int64_t now = NowMicroseconds();
        const int64_t budget = int64_t(gBudgetMs.load()) * 1000;
        for (CallSlot& slot : gSlots) {
            const int64_t since = slot.since.load();
            if (since == 0 || now - since <= budget)
                continue;
            char line[512];
            snprintf(line, sizeof(line), "FAIL %s: %s did not return within %d ms (%s)", CurrentCheck(),
                     slot.call.load(), int(gBudgetMs.load()), slot.context);
            WriteReportLine(line);
            // The plug-in's thread cannot be freed; what was found is the result.
            _exit(3);
        }
    }
}

} // namespace

int64_t NowMicroseconds() {
    timespec now;
    // The monotonic clock keeps a change of wall time from faking or hiding a hang.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void StartWatchdog(int32_t budgetMs) {
    gBudgetMs = budgetMs;
    std::thread(Watch).detach();
}

int32_t CallBudgetMs() {
    return gBudgetMs.load();
}

PluginCall::PluginCall(const char* call, const std::string& context) : fSlot(tSlot.Get()) {
    fStart = NowMicroseconds();
    if (fSlot < 0)
        return;
    CallSlot& slot = gSlots[fSlot];
    const size_t length = std::min(context.size(), sizeof(slot.context) - 1);
    memcpy(slot.context, context.data(), length);
    slot.context[length] = '\0';
    slot.call = call;
    // Stored last, because a nonzero `since` is what makes the watchdog read the call and context.
    slot.since = fStart;
}

PluginCall::~PluginCall() {
    Late();
}

bool PluginCall::Late() {
    // The time is taken once: after an explicit Late(), the destructor leaves the elapsed time and
    // the slot alone.
    if (!fEnded) {
        fEnded = true;
        fElapsed = NowMicroseconds() - fStart;
        if (fSlot >= 0)
            gSlots[fSlot].since = 0;
    }
    return fElapsed > int64_t(gBudgetMs.load()) * 1000;
}

bool DescribeCurrentCall(char* text, size_t capacity) {
    // Reads index directly, since Get() would claim a slot for a thread that has made no call.
    if (tSlot.index < 0)
        return false;
    const CallSlot& slot = gSlots[tSlot.index];
    if (slot.since.load() == 0)
        return false;
    snprintf(text, capacity, "%s (%s)", slot.call.load(), slot.context);
    return true;
}

} // namespace vxcheck
