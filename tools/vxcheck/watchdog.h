// Every call into a plug-in runs under a time budget. A thread marks the call
// it is in; a watchdog thread looks at all marks and, when one has run past the
// budget, reports which call hangs and ends the process: a hanging plug-in
// cannot be unblocked, and the report is the result.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace vxcheck {

// [any thread] Starts the watchdog; budget in milliseconds for every call.
void StartWatchdog(int32_t budgetMs);
int32_t CallBudgetMs();

// Marks the calling thread as being inside `call` (a static string, e.g.
// "direct") with `context` (what was passed) until the object ends or Late()
// is called.
class PluginCall {
public:
    PluginCall(const char* call, const std::string& context);
    ~PluginCall();
    PluginCall(const PluginCall&) = delete;
    PluginCall& operator=(const PluginCall&) = delete;

    // [the same thread] Ends the mark; true when the call took longer than the budget.
    bool Late();

private:
    int fSlot;
    int64_t fStart;
    int64_t fElapsed = 0;
    bool fEnded = false;
};

// [signal handler] The call the calling thread is in, as "direct (space
// B_RGB32, mode 2, cell 5)", or false when it is in none.
bool DescribeCurrentCall(char* text, size_t capacity);

int64_t NowMicroseconds();

} // namespace vxcheck
