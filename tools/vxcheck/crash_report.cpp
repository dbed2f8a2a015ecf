/*
 * Turns a fatal signal into one FAIL line and an exit with kExitCrash. InstallCrashReport
 * registers OnFault, which gathers the check and plug-in call under way and, for a memory fault,
 * the place hit. It ends the process instead of returning, since returning would run the faulting
 * instruction again.
 */
#include "tools/vxcheck/crash_report.h"

#include <signal.h>
#include <string.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "tools/vxcheck/guarded_buffer.h"
#include "tools/vxcheck/report.h"
#include "tools/vxcheck/watchdog.h"

namespace vxcheck {

namespace {

// Whether the faulting access was a write, where the processor says so.
const char* AccessKind(int signal, void* context) {
#if defined(__x86_64__)
    if (signal == SIGSEGV && context) {
        const auto* uc = static_cast<const ucontext_t*>(context);
        // Bit 1 of the page-fault error code marks a write: 6 & 2 gives "wrote ", 4 & 2 gives
        // "read ".
        return (uc->uc_mcontext.gregs[REG_ERR] & 2) ? "wrote " : "read ";
    }
#else
    (void)signal;
    (void)context;
#endif
    return "touched ";
}

void OnFault(int signal, siginfo_t* info, void* context) {
    char call[256] = "outside any plug-in call";
    char where[256] = "";
    if (!DescribeCurrentCall(call, sizeof(call)))
        strcpy(call, "no plug-in call (in vxcheck or a thread of the plug-in)");
    // For SIGILL and SIGFPE si_addr is the instruction, not data, so no place is given.
    if (signal == SIGSEGV || signal == SIGBUS) {
        char buffer[200];
        const uintptr_t address = uintptr_t(info->si_addr);
        if (DescribeGuardedAddress(address, buffer, sizeof(buffer)))
            snprintf(where, sizeof(where), ": %s%s", AccessKind(signal, context), buffer);
        else
            snprintf(where, sizeof(where), " at address %p", info->si_addr);
    }
    char line[900];
    snprintf(line, sizeof(line), "FAIL %s: crashed with %s in %s%s", CurrentCheck(), sigabbrev_np(signal),
             call, where);
    WriteReportLine(line);
    // Skips atexit handlers and static destructors, which could fault or hang in the broken
    // process.
    _exit(kExitCrash);
}

} // namespace

void InstallCrashReport() {
    // A handler stack of its own for the main thread, so that even a blown
    // stack is reported.
    static char stack[64 * 1024];
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof(stack);
    // Holds for the calling thread alone; threads started later do not inherit it.
    sigaltstack(&alternate, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction(signal, &action, nullptr);
}

} // namespace vxcheck
