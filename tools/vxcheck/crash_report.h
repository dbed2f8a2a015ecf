// A plug-in that crashes ends the child process that checks it; before that,
// the fault is reported as the failure of the check under way, with the call
// it happened in and, for a fault in a guarded buffer, where it hit.
#pragma once

namespace vxcheck {

// [main thread, before any plug-in code runs] Installs the handlers for
// SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT.
void InstallCrashReport();

// The exit codes of a child that has reported its own end.
constexpr int kExitHang = 3;
constexpr int kExitCrash = 4;

} // namespace vxcheck
