// Images whose constructors do what no plug-in should, built once per
// behaviour (VX_HOSTILE): the load check must refuse each within its time.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void Misbehave() {
#if VX_HOSTILE == 1
    exit(0);
#elif VX_HOSTILE == 2
    _exit(0);
#elif VX_HOSTILE == 3
    // Every signal blocked, any alarm cancelled: only SIGKILL ends this.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    alarm(0);
    for (;;)
        pause();
#endif
}

} // namespace

extern "C" __attribute__((visibility("default"))) int hostile_addon_answer() {
    return VX_HOSTILE;
}
