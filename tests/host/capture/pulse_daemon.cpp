/*
 * Runs a throwaway PulseAudio server and its command-line clients as child processes, for tests
 * that need real sound. Start makes a scratch folder, writes the configuration there and launches
 * the daemon; it has to come first, because the environment given to every child is built from
 * that folder's path. Readiness is polled: Ask runs pactl, and a non-empty answer means the daemon
 * is up or a stream has arrived. Each child's pid sits in a field until Reap ends it and resets
 * the field to -1.
 */
#include "tests/host/capture/pulse_daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vxtest {

namespace {

// Walks PATH entry by entry: "/usr/bin:/bin" gives "/usr/bin" with start 0, then "/bin" with start
// 9. Empty entries are skipped, so the current folder is not searched through them.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        std::string folder =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Asks with SIGTERM, polls for about 2 s (100 times 20 ms), then kills. The guard matters because
// kill treats 0 and -1 as groups of processes; it also makes a second call on the same field do
// nothing.
void Reap(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// The deadline is looked at only between calls, so a slow `ready` can stretch the wait past 10 s.
template <typename Ready> bool WaitFor(Ready ready) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

bool PulseDaemon::Installed() {
    return OnPath("pulseaudio") && OnPath("pactl") && OnPath("paplay");
}

void PulseDaemon::Stop() {
    Reap(fDaemon);
}

// Clients end before the server they talk to, and the folder goes last because the daemon's socket
// and configuration are in it. The error_code overload keeps a failed removal from throwing out of
// the destructor.
PulseDaemon::~PulseDaemon() {
    StopPlaying();
    StopRecording();
    Reap(fDaemon);
    if (!fFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
    }
}

std::vector<std::pair<std::string, std::string>> PulseDaemon::ClientEnvironment() const {
    // An empty value, as for SDL_AUDIODRIVER, makes Spawn unset the variable rather than set it to
    // "".
    return {{"HOME", fFolder + "/home"},
            {"XDG_RUNTIME_DIR", fFolder + "/run"},
            {"XDG_CONFIG_HOME", fFolder + "/home/.config"},
            {"PULSE_RUNTIME_PATH", fFolder + "/run/pulse"},
            {"PULSE_SERVER", "unix:" + fFolder + "/run/pulse/native"},
            {"PULSE_CLIENTCONFIG", fFolder + "/client.conf"},
            {"SDL_AUDIODRIVER", ""}};
}

// Only the parent returns, with the child's pid or -1 when fork fails.
pid_t PulseDaemon::Spawn(const std::vector<std::string>& args, bool quiet) {
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    for (const auto& [name, value] : ClientEnvironment()) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    if (quiet) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when the exec failed; _exit skips the exit handlers and stdio buffers copied
    // from the test process.
    _exit(127);
}

std::string PulseDaemon::Ask(const std::vector<std::string>& args) {
    std::string out = fFolder + "/pactl.out";
    // "pactl" becomes $0 and `args` become $@, so the shell does not split or expand them. With
    // exec, the status waited for is pactl's own.
    std::vector<std::string> command = {"sh", "-c", "exec \"$0\" \"$@\" > '" + out + "' 2>/dev/null",
                                        "pactl"};
    command.insert(command.end(), args.begin(), args.end());
    pid_t pid = Spawn(command, false);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "";
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool PulseDaemon::Start(std::string* error, bool sinks) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-pulse-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        *error = "cannot make a scratch folder";
        return false;
    }
    fFolder = pattern;
    std::filesystem::create_directories(fFolder + "/home/.config/pulse");
    std::filesystem::create_directories(fFolder + "/run");
    std::filesystem::permissions(fFolder + "/run", std::filesystem::perms::owner_all);
    // An empty daemon.conf of its own keeps the system's out.
    std::ofstream(fFolder + "/home/.config/pulse/daemon.conf") << "";
    std::ofstream(fFolder + "/client.conf") << "autospawn = no\n";
    if (!sinks)
        std::ofstream(fFolder + "/server.pa") << "load-module module-native-protocol-unix\n";
    else
        std::ofstream(fFolder + "/server.pa") << "load-module module-null-sink sink_name=vxtest "
                                                 "sink_properties=device.description=VortaxisTest\n"
                                                 "load-module module-null-sink sink_name=vxother "
                                                 "sink_properties=device.description=VortaxisOther\n"
                                                 "load-module module-native-protocol-unix\n"
                                                 "set-default-sink vxtest\n";
    // Staying in the foreground keeps fDaemon the pid of the server itself, which Reap needs; -n
    // leaves out the default startup script, so only server.pa is loaded.
    fDaemon =
        Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
               "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr", "-F", fFolder + "/server.pa"},
              true);
    if (fDaemon < 0 || !WaitFor([this] { return !Ask({"info"}).empty(); })) {
        *error = "the private PulseAudio daemon did not answer within 10 s";
        return false;
    }
    return true;
}

bool PulseDaemon::Play(const std::string& path, std::string* error) {
    // Ends an earlier paplay first, since fPlayer holds just one pid.
    StopPlaying();
    fPlayer = Spawn({"paplay", path}, true);
    return fPlayer > 0 && WaitForStream(error);
}

bool PulseDaemon::WaitForStream(std::string* error) {
    // Any client's stream counts, not just paplay's; with none, the short list is empty.
    if (!WaitFor([this] { return !Ask({"list", "short", "sink-inputs"}).empty(); })) {
        *error = "no stream reached the server within 10 s";
        return false;
    }
    return true;
}

void PulseDaemon::StopPlaying() {
    Reap(fPlayer);
}

bool PulseDaemon::Record(const std::string& path, std::string* error) {
    StopRecording();
    // Installed does not look for parec, so it is checked here.
    if (!OnPath("parec")) {
        *error = "parec is not installed (Debian's pulseaudio-utils)";
        return false;
    }
    // A short latency: the server hands the sound over as it plays rather
    // than in fragments of seconds.
    fRecorder = Spawn({"parec", "--device=vxtest.monitor", "--raw", "--format=s16le", "--rate=44100",
                       "--channels=2", "--latency-msec=20", path},
                      true);
    if (fRecorder <= 0 || !WaitFor([this] { return !Ask({"list", "short", "source-outputs"}).empty(); })) {
        *error = "parec's recording did not reach the server within 10 s";
        return false;
    }
    return true;
}

void PulseDaemon::StopRecording() {
    Reap(fRecorder);
}

} // namespace vxtest
