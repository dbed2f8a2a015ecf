/*
 * Starts the player as a child process and hands back its output, exit status and ending signal as
 * a PlayerRun. RunPlayer blocks, draining both output pipes until they close or the deadline
 * passes, then reaps the child. RunningPlayer instead lets the child write to temporary files,
 * which are read once, when a poll finds that it has ended. Both fork, redirect the standard
 * streams and then go through ExecPlayer, which never returns.
 */
#include "tests/host/vxplay/run_vxplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace vxtest {

std::string BinFolder() {
    const char* bin = std::getenv("VX_BIN_DIR");
    return bin != nullptr ? bin : VX_DEFAULT_BIN_DIR;
}

std::string PlayerPath() {
    return BinFolder() + "/vxplay";
}

// A blank line is dropped wherever it stands: "a\n\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

namespace {

// In the child: the working folder, the environment, then the player.
[[noreturn]] void ExecPlayer(const PlayerCall& call) {
    // Failures before the player starts show up as exit statuses: 126 for the folder, 125 for the
    // change of user, 127 when execv fails. _exit skips the exit handlers and stream buffers
    // copied from the test process.
    if (!call.folder.empty() && chdir(call.folder.c_str()) != 0)
        _exit(126);
    const uid_t kNobody = 65534;
    // The group goes first: once setuid has given up root, setgid would be refused.
    if (call.unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
        _exit(125);
    // A setup of the user's own must not change what a test sees: without a
    // folder of the test's, the configuration folder is one that holds none.
    setenv("XDG_CONFIG_HOME", "/nonexistent/vortaxis-tests", 1);
    // Applied after the default above, so a call can still name its own XDG_CONFIG_HOME.
    for (const auto& [name, value] : call.env) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    // Under LeakSanitizer the player's own words are all the tests read.
    if (const char* leaks = std::getenv("LSAN_OPTIONS"))
        setenv("LSAN_OPTIONS", (std::string(leaks) + ":print_suppressions=0").c_str(), 1);
    std::string program = call.program.empty() ? PlayerPath() : call.program;
    // argv only borrows its pointers, so program and call.args must stay unchanged until execv.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : call.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

std::string ReadAll(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(fd);
    // The file is gone after one reading, so a second call for the same path gives an empty
    // string.
    unlink(path.c_str());
    return text;
}

} // namespace

RunningPlayer::RunningPlayer(const PlayerCall& call) {
    // Process id and object address together keep the files of players that run at the same time
    // apart.
    std::string base = (std::filesystem::temp_directory_path() /
                        ("vx-player-" + std::to_string(getpid()) + "-" + std::to_string(long(this))))
                           .string();
    fOut = base + ".out";
    fErr = base + ".err";
    fPid = fork();
    if (fPid == 0) {
        // Opened before ExecPlayer may change the user, so that an unprivileged player still
        // writes through descriptors it inherited.
        int out = open(fOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(fErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        ExecPlayer(call);
    }
}

RunningPlayer::~RunningPlayer() {
    Stop();
}

bool RunningPlayer::Running() {
    if (fStopped || fPid <= 0)
        return false;
    int status = 0;
    // WNOHANG makes this a poll: 0 means still running. Success reaps the child, after which its
    // pid may be reused; fStopped therefore keeps later calls from waiting for it or signalling
    // it.
    pid_t done = waitpid(fPid, &status, WNOHANG);
    if (done == fPid) {
        fStopped = true;
        // An exit with 3 gives status 3 and signal 0; an end by SIGTERM gives status -1 and signal
        // 15.
        fRun.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        fRun.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        fRun.out = ReadAll(fOut);
        fRun.err = ReadAll(fErr);
        return false;
    }
    return true;
}

PlayerRun RunningPlayer::StopWith(int signal) {
    if (Running()) {
        kill(fPid, signal);
        for (int i = 0; i < 400 && Running(); i++)
            usleep(50000);
    }
    // Returns the stored result if the player has ended; otherwise this goes on to SIGTERM and
    // then SIGKILL.
    return Stop();
}

PlayerRun RunningPlayer::Stop() {
    if (Running()) {
        kill(fPid, SIGTERM);
        // 100 polls of 50 ms give it about 5 seconds to end on SIGTERM.
        for (int i = 0; i < 100 && Running(); i++)
            usleep(50000);
        if (Running()) {
            kill(fPid, SIGKILL);
            // Needs no limit of its own, as SIGKILL cannot be caught or ignored; Running() reaps
            // the child and fills fRun.
            while (Running())
                usleep(10000);
        }
    }
    return fRun;
}

PlayerRun RunPlayer(const PlayerCall& call) {
    PlayerRun run;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        return run;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must not keep in[1]: holding a write end of its own input, it would never see
        // that input end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        ExecPlayer(call);
    }
    // With the parent's copies of the write ends closed, read() can report the end of the output
    // once the child's side is closed.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Small inputs only: the pipe holds them without the player reading.
    if (!call.input.empty() && write(in[1], call.input.data(), call.input.size()) < 0)
        run.err = "cannot write the player's input";
    close(in[1]);

    auto deadline = start + std::chrono::seconds(call.timeoutSeconds);
    // Both streams are watched in one loop, since a player blocked on a full error pipe would
    // never finish its output.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // A timeout or an interrupted wait goes back to the deadline check above.
        if (poll(fds, 2, int(left.count())) <= 0)
            continue;
        for (int i = 0; i < 2; i++) {
            // POLLHUP counts too: a closed pipe may report it without POLLIN, and the read below
            // then returns 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll() skips negative descriptors, so the other stream can go on alone.
                fds[i].fd = -1;
                open--;
            } else {
                (i == 0 ? run.out : run.err).append(buffer, size_t(n));
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and reports the usage of this one, not a total over all children so
    // far.
    wait4(pid, &status, 0, &usage);
    run.peakKilobytes = usage.ru_maxrss;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // After a timeout status stays -1 and signal 0, so the SIGKILL sent here is not taken for the
    // player's own end.
    if (!run.timedOut && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    if (!run.timedOut && WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

} // namespace vxtest
