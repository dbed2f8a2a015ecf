#include "platform/kernel/image_probe.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/support/Errors.h"

// Set only in sanitizer builds, whose runtime calls it when the process dies
// of a sanitizer's check; a fuzzer registers one that records the input as a
// crash. The child must die quietly, so it drops that callback.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

status_t probe_image_load(const char* path) {
    const pid_t child = fork();
    if (child < 0)
        return B_NOT_AN_EXECUTABLE;
    if (child == 0) {
        // Only this thread lives on in the child: it loads the image and leaves
        // at once, running no exit handlers of the parent's. A fault ends it
        // plainly: the parent's crash handlers (a sanitizer's, a crash
        // reporter's) must not take the child's crash for their own.
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigemptyset(&plain.sa_mask);
        for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGALRM})
            sigaction(signal, &plain, nullptr);
        if (__sanitizer_set_death_callback)
            __sanitizer_set_death_callback(nullptr);
        // What the loader says about a broken image would only confuse
        // whoever reads the parent's messages; the refusal is the answer.
        if (int quiet = open("/dev/null", O_WRONLY); quiet >= 0)
            dup2(quiet, STDERR_FILENO);
        alarm(10);
        // Unloaded again too: the image's destructors run when the engine
        // lets go of it, and corrupted ones would crash it then.
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        _exit(handle != nullptr && dlclose(handle) == 0 ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return B_NOT_AN_EXECUTABLE;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? B_OK : B_NOT_AN_EXECUTABLE;
}
