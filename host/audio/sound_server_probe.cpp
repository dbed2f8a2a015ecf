/*
 * Asks the PulseAudio server for its default sink over a short-lived connection, before SDL
 * touches it. Probe runs PulseAudio's main loop by hand on the calling thread: Ask() connects,
 * waits for the context to be ready, sends one query and turns the loop until OnServerInfo() has
 * filled in the Answer. Step() does each turn and gives up at the deadline, so a silent server
 * counts as NoServer.
 */
#include "host/audio/sound_server_probe.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace vxplay {

namespace {

// A server that does not answer this quickly would not serve sound either.
constexpr auto kProbeTime = std::chrono::seconds(2);

// True when SDL's choice of drivers includes PulseAudio: no choice made, or
// one that names it.
bool SdlWouldTryPulse() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver == nullptr || *driver == '\0' || std::strstr(driver, "pulse") != nullptr;
}

struct Answer {
    bool done = false;
    bool hasSink = false;
};

void OnServerInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* answer = static_cast<Answer*>(data);
    answer->hasSink =
        info != nullptr && info->default_sink_name != nullptr && *info->default_sink_name != '\0';
    // Set even when `info` is null, which is how a failed query arrives, so that Ask() stops
    // waiting.
    answer->done = true;
}

class Probe {
public:
    Probe() : fLoop(pa_mainloop_new()) {
        if (fLoop != nullptr)
            fContext = pa_context_new(pa_mainloop_get_api(fLoop), "vxplay probe");
    }
    // The context uses the loop's API, so it is disconnected and released before the loop is
    // freed.
    ~Probe() {
        if (fContext != nullptr) {
            pa_context_disconnect(fContext);
            pa_context_unref(fContext);
        }
        if (fLoop != nullptr)
            pa_mainloop_free(fLoop);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    SoundServerState Ask() {
        if (fContext == nullptr || pa_context_connect(fContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return SoundServerState::NoServer;
        // One deadline covers both waits: if connecting takes 1.5 s, the query has 0.5 s left.
        auto deadline = std::chrono::steady_clock::now() + kProbeTime;
        pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
        // The state moves on only while Step() dispatches events. A failed or terminated context
        // is not "good" and ends the wait early.
        while ((state = pa_context_get_state(fContext)) != PA_CONTEXT_READY) {
            if (!PA_CONTEXT_IS_GOOD(state) || !Step(deadline))
                return SoundServerState::NoServer;
        }
        Answer answer;
        pa_operation* asked = pa_context_get_server_info(fContext, &OnServerInfo, &answer);
        if (asked == nullptr)
            return SoundServerState::NoServer;
        while (!answer.done && Step(deadline)) {
        }
        pa_operation_unref(asked);
        if (!answer.done)
            return SoundServerState::NoServer;
        return answer.hasSink ? SoundServerState::Usable : SoundServerState::NoOutputs;
    }

private:
    // One turn of the loop, waiting no later than `deadline`; false when the
    // time is up or the loop fails.
    bool Step(std::chrono::steady_clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // The timeout is in microseconds; at most 2,000,000 are left, which fits an int.
        if (pa_mainloop_prepare(fLoop, int(left.count())) < 0 || pa_mainloop_poll(fLoop) < 0)
            return false;
        return pa_mainloop_dispatch(fLoop) >= 0;
    }

    pa_mainloop* fLoop = nullptr;
    pa_context* fContext = nullptr;
};

} // namespace

SoundServerState ProbeSoundServer() {
    if (!SdlWouldTryPulse())
        return SoundServerState::NotAsked;
    // The temporary is destroyed before this returns, so the connection is gone by the time SDL
    // starts.
    return Probe().Ask();
}

} // namespace vxplay
