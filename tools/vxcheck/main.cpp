// vxcheck PATH...: checks visual plug-in images as the engine would use them.
// Each image is checked in a child process of its own, so that an image that
// crashes or hangs is reported as a failure and the others are still checked.
// One line per check, PASS or FAIL with the reason; exit 1 when anything
// failed, 2 for a bad command line.

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/server/AppServer.h"
#include "tools/vxcheck/checks.h"
#include "tools/vxcheck/crash_report.h"
#include "tools/vxcheck/report.h"
#include "tools/vxcheck/watchdog.h"

namespace {

using namespace vxcheck;

const char kUsage[] =
    "usage: vxcheck [--budget MS] [--cycles N] [--frames N] [--seed N] IMAGE...\n"
    "Checks visual plug-in images as the engine loads and drives them.\n"
    "  --budget MS  time every call into a plug-in may take (default 2000)\n"
    "  --cycles N   instances made and destroyed one after the other (default 200)\n"
    "  --frames N   direct calls per cell for each colour space, size and split (default 3)\n"
    "  --seed N     seed of the random frames (default 1)\n";

// The child: every check of one image, reported on standard output.
[[noreturn]] void CheckInChild(const std::string& path, const CheckOptions& options) {
    // A validator never opens windows on the user's display.
    setenv("VX_BACKEND", "headless", 1);
    InstallCrashReport();
    StartWatchdog(options.budgetMs);
    new BApplication("application/x-vnd.vortaxis-vxcheck");

    CheckedImage image;
    if (CheckImage(path, &image)) {
        for (const CheckedPlugin& plugin : image.plugins) {
            if (!CheckTable(image, plugin))
                continue;
            CheckLifecycle(plugin, options);
            CheckDrive(plugin, options);
        }
    }
    if (image.image >= 0) {
        BeginCheck("unload");
        if (unload_add_on(image.image) == B_OK)
            Pass("unload", "the image unloads");
        else
            Fail("unload", "the loader cannot unload the image");
    }
    // The plug-in's statics and threads are not ours to end; leave at once.
    fflush(stdout);
    _exit(0);
}

// The parent: prints the child's lines under the image's name and names the
// check under way if the child ends without a word. True when all passed.
bool CheckImageInChildProcess(const std::string& path, const CheckOptions& options) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        perror("vxcheck: pipe");
        exit(2);
    }
    fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        perror("vxcheck: fork");
        exit(2);
    }
    if (child == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[1]);
        CheckInChild(path, options);
    }
    close(pipeFds[1]);

    // The child's own watchdog reports a hanging call; this one catches a
    // child that stops writing for any other reason.
    const int silenceMs = options.budgetMs * 4 + 600000;
    std::string pending, current = "start";
    int failures = 0;
    bool killed = false;
    for (;;) {
        pollfd poller{pipeFds[0], POLLIN, 0};
        const int ready = poll(&poller, 1, silenceMs);
        if (ready == 0) {
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = read(pipeFds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, size_t(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind("RUN ", 0) == 0) {
                current = line.substr(4);
                continue;
            }
            if (line.rfind("FAIL ", 0) == 0)
                failures++;
            const size_t space = line.find(' ');
            printf("%s %s: %s\n", line.substr(0, space).c_str(), path.c_str(),
                   line.substr(space + 1).c_str());
            fflush(stdout);
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const bool reported =
        WIFEXITED(status) && (WEXITSTATUS(status) == kExitCrash || WEXITSTATUS(status) == kExitHang);
    if (killed) {
        printf("FAIL %s: %s: wrote nothing for %d s and was stopped\n", path.c_str(), current.c_str(),
               silenceMs / 1000);
        failures++;
    } else if (WIFSIGNALED(status)) {
        printf("FAIL %s: %s: ended by %s\n", path.c_str(), current.c_str(), sigabbrev_np(WTERMSIG(status)));
        failures++;
    } else if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !(reported && failures > 0))) {
        printf("FAIL %s: %s: ended with exit status %d (its messages are on standard error)\n", path.c_str(),
               current.c_str(), WEXITSTATUS(status));
        failures++;
    }
    fflush(stdout);
    return failures == 0;
}

bool ParseNumber(const char* text, int32_t low, int32_t high, int32_t* value) {
    char* end = nullptr;
    errno = 0;
    const long long number = strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || number < low || number > high)
        return false;
    *value = int32_t(number);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    CheckOptions options;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        int32_t* target = arg == "--budget"   ? &options.budgetMs
                          : arg == "--cycles" ? &options.cycles
                          : arg == "--frames" ? &options.framesPerMode
                                              : nullptr;
        if (arg == "--help" || arg == "-h") {
            fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--seed") {
            int32_t seed;
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], 0, INT32_MAX, &seed)) {
                fprintf(stderr, "vxcheck: --seed needs a number from 0 on\n%s", kUsage);
                return 2;
            }
            options.seed = uint32_t(seed);
            i++;
        } else if (target) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], 1, 1000000, target)) {
                fprintf(stderr, "vxcheck: %s needs a number from 1 to 1000000\n%s", arg.c_str(), kUsage);
                return 2;
            }
            i++;
        } else if (arg.rfind("-", 0) == 0 && arg != "-") {
            fprintf(stderr, "vxcheck: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) {
        fputs(kUsage, stderr);
        return 2;
    }
    int passed = 0;
    for (const std::string& path : paths)
        passed += CheckImageInChildProcess(path, options) ? 1 : 0;
    printf("vxcheck: %d of %zu image%s pass\n", passed, paths.size(), paths.size() == 1 ? "" : "s");
    return passed == int(paths.size()) ? 0 : 1;
}
