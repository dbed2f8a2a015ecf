// A private X desktop for tests: Xvfb with openbox, and the command-line
// tools that act on it as a person would (weston_session.h holds the Wayland
// one).
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/platform/backends/sdl/xvfb.h"

namespace vxtest {

// A program started in the background, ended (SIGTERM) with the object.
class Background {
public:
    Background(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& env) {
        fPid = fork();
        if (fPid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            for (const auto& [name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (const std::string& arg : argv)
                args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~Background() {
        if (fPid > 0) {
            kill(fPid, SIGTERM);
            int status;
            waitpid(fPid, &status, 0);
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

private:
    pid_t fPid = -1;
};

// Runs a shell command; its standard output, and whether it succeeded.
inline bool Shell(const std::string& command, std::string* out = nullptr) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string text;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, got);
    const int status = pclose(pipe);
    if (out != nullptr)
        *out = text;
    return status == 0;
}

// Polls `done` every 100 ms for at most `seconds`.
inline bool Within(double seconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// Xvfb with openbox managing its windows.
class X11Desktop {
public:
    X11Desktop(int width, int height) : fX(width, height) {
        if (fX.Display().empty()) {
            fMissing = fX.Error();
            return;
        }
        for (const char* tool : {"openbox", "xdotool", "xwd", "xwininfo"}) {
            if (FindProgram(tool).empty()) {
                fMissing = std::string(tool) + " is not installed";
                return;
            }
        }
        fManager.emplace_back(new Background({FindProgram("openbox")}, {{"DISPLAY", fX.Display()}}));
        // The manager is there once it names itself on the root window.
        if (!Within(10, [&] {
                return Shell("xprop -display " + fX.Display() +
                             " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'");
            }))
            fMissing = "openbox did not start";
    }
    // Why the desktop cannot be used, or "".
    const std::string& Missing() const { return fMissing; }
    const std::string& Display() const { return fX.Display(); }
    // xdotool (or another X tool) on this display.
    bool Run(const std::string& command, std::string* out = nullptr) const {
        return Shell("DISPLAY=" + fX.Display() + " " + command + " 2>/dev/null", out);
    }
    // The X windows titled exactly `title`.
    std::vector<std::string> WindowsTitled(const std::string& title) const {
        std::string out;
        Run("xdotool search --onlyvisible --name '^" + title + "$'", &out);
        return Lines(out);
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start)
                lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

private:
    Xvfb fX;
    std::vector<std::unique_ptr<Background>> fManager;
    std::string fMissing;
};

} // namespace vxtest
