#include "platform/kernel/image_probe.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>

#include "platform/support/Errors.h"

// Set only in sanitizer builds, whose runtime calls it when the process dies
// of a sanitizer's check; a fuzzer registers one that records the input as a
// crash. The child must die quietly, so it drops that callback.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// The child's exit statuses.
constexpr int kLoaded = 0;
constexpr int kRefused = 1;
constexpr int kCalledExit = 3;

// What the child sends once the image loaded and unloaded: an image that
// ends the process itself, even with status 0, never gets to send it.
constexpr char kLoadedMark[] = "\x01loaded";

// Longest reason the child sends.
constexpr size_t kReasonBytes = 1024;

[[noreturn]] void EndOnExit() {
    _exit(kCalledExit);
}

void Send(int answer, const char* text, size_t length) {
    while (length > 0) {
        ssize_t wrote = write(answer, text, length);
        if (wrote <= 0)
            return;
        text += wrote;
        length -= size_t(wrote);
    }
}

[[noreturn]] void Probe(const char* path, int answer) {
    // Only this thread lives on in the child: it loads the image and leaves
    // at once. A fault ends it plainly: the parent's crash handlers (a
    // sanitizer's, a crash reporter's) must not take the child's crash for
    // their own.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaction(signal, &plain, nullptr);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(nullptr);
    // An exit() in the image's constructors runs the exit handlers, the
    // last registered first: this one ends the child before any of the
    // parent's (windows, threads, files) could run here.
    std::atexit(&EndOnExit);
    std::at_quick_exit(&EndOnExit);
    // What the loader says goes back through the pipe, not to the parent's
    // standard error.
    if (int quiet = open("/dev/null", O_WRONLY); quiet >= 0)
        dup2(quiet, STDERR_FILENO);
    // Unloaded again too: the image's destructors run when the engine lets go
    // of it, and corrupted ones would crash it then.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr && dlclose(handle) == 0) {
        Send(answer, kLoadedMark, sizeof kLoadedMark - 1);
        _exit(kLoaded);
    }
    if (const char* why = dlerror())
        Send(answer, why, strnlen(why, kReasonBytes));
    _exit(kRefused);
}

std::string SignalWords(int signal) {
    const char* name = sigabbrev_np(signal);
    return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

} // namespace

status_t probe_image_load(const char* path, std::string* reason, int seconds) {
    std::string ignored;
    std::string& why = reason != nullptr ? *reason : ignored;
    why.clear();
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0) {
        why = std::string("cannot start the load check: ") + strerror(errno);
        return B_NOT_AN_EXECUTABLE;
    }
    const pid_t child = fork();
    if (child == 0)
        Probe(path, answer[1]);
    close(answer[1]);
    if (child < 0) {
        why = std::string("cannot start the load check: ") + strerror(errno);
        close(answer[0]);
        return B_NOT_AN_EXECUTABLE;
    }
    // The parent keeps the time: the child runs the image's code, which may
    // block, catch or cancel any alarm of its own.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string said;
    bool open = true, ended = false, late = false;
    int status = 0;
    while (!ended) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            ended = true;
            break;
        }
        if (done < 0 && errno != EINTR)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        if (open) {
            // Wakes as soon as the child ends (its end of the pipe closes).
            pollfd wait{answer[0], POLLIN, 0};
            if (poll(&wait, 1, int(std::min<long>(left.count(), 1000))) > 0) {
                char chunk[256];
                ssize_t got = read(answer[0], chunk, sizeof chunk);
                if (got > 0 && said.size() < kReasonBytes)
                    said.append(chunk, size_t(got));
                else if (got == 0)
                    open = false;
            }
        } else {
            // The image closed the pipe itself; the child's end is watched.
            usleep(2000);
        }
    }
    if (!ended) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // What the child wrote before it ended and was not read yet (without
    // waiting: something the image started may still hold the pipe open).
    for (pollfd ready{answer[0], POLLIN, 0}; open && said.size() < kReasonBytes && poll(&ready, 1, 0) > 0;) {
        char chunk[256];
        ssize_t got = read(answer[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        said.append(chunk, size_t(got));
    }
    close(answer[0]);
    if (late) {
        why = "it took longer than " + std::to_string(seconds) + " s to load; stopped";
        return B_NOT_AN_EXECUTABLE;
    }
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == kLoaded && said == kLoadedMark)
        return B_OK;
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == kCalledExit)
        why = "its constructors or destructors call exit()";
    else if (ended && WIFSIGNALED(status))
        why = "it crashed while loading (" + SignalWords(WTERMSIG(status)) + ")";
    else if (ended && WIFEXITED(status) && WEXITSTATUS(status) == kRefused && !said.empty())
        why = said;
    else if (ended && WIFEXITED(status) && WEXITSTATUS(status) == kRefused)
        why = "the loader refuses it";
    else
        why = "it ends the process while loading (status " +
              std::to_string(ended ? WEXITSTATUS(status) : -1) + ")";
    return B_NOT_AN_EXECUTABLE;
}
