// A private PulseAudio daemon for one test: its own folders under a scratch
// folder, two null sinks as its outputs ("VortaxisTest", the default, and
// "VortaxisOther"), no system configuration, and no
// client that could start another daemon. Works as the superuser too, who
// gets a warning and a daemon of their own.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace vxtest {

class PulseDaemon {
public:
    // True when pulseaudio, pactl and paplay are installed.
    static bool Installed();

    PulseDaemon() = default;
    // Stops whatever it started.
    ~PulseDaemon();
    PulseDaemon(const PulseDaemon&) = delete;
    PulseDaemon& operator=(const PulseDaemon&) = delete;

    // Starts the daemon and waits (up to 10 s) until it answers. False with
    // the reason in `error`. Without `sinks` the server has no output at all,
    // as in many containers.
    bool Start(std::string* error, bool sinks = true);

    // The environment that points a client at this daemon and nowhere else.
    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;

    // Plays `path` into the null sink with paplay, in the background, and
    // waits (up to 10 s) until the server has its stream.
    bool Play(const std::string& path, std::string* error);
    // Ends that playing.
    void StopPlaying();
    // Records what the default null sink plays (its monitor) into `path`
    // with parec, in the background, as raw 16-bit stereo at 44.1 kHz that
    // grows as the sink plays, and waits (up to 10 s) until the server has
    // that stream. False with the reason in `error` (parec missing, too).
    bool Record(const std::string& path, std::string* error);
    // Ends that recording.
    void StopRecording();
    // Ends the daemon, as a sound server that goes away.
    void Stop();
    // Waits (up to 10 s) until some client plays into the server.
    bool WaitForStream(std::string* error);

private:
    pid_t Spawn(const std::vector<std::string>& args, bool quiet);
    // What pactl says to `args`, or "" when it fails.
    std::string Ask(const std::vector<std::string>& args);

    std::string fFolder;
    pid_t fDaemon = -1;
    pid_t fPlayer = -1;
    pid_t fRecorder = -1;
};

} // namespace vxtest
