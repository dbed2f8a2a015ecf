#include "host/audio/sdl_audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "host/audio/quiet_sound_libraries.h"
#include "host/audio/sound_server_probe.h"

namespace vxplay {

namespace {

// About 93 ms at 44.1 kHz. The pictures follow the estimated position within
// the buffer, so its length is no lag; a shorter one wakes the sound server's
// client thread far more often (at 1024 frames it cost several times the
// CPU of the rest of a paused player).
constexpr Uint16 kDeviceBufferFrames = 4096;

bigtime_t NowMicroseconds() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

// Holds SDL's lock of one device for a scope.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : fDevice(device) { SDL_LockAudioDevice(fDevice); }
    ~DeviceLock() { SDL_UnlockAudioDevice(fDevice); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID fDevice;
};

} // namespace

SdlAudioOutput::SdlAudioOutput() = default;

SdlAudioOutput::~SdlAudioOutput() {
    CloseDevice();
    if (fInitialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Fill(void* self, uint8* stream, int length) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    int64 frames = length / int(2 * sizeof(int16));
    if (output->fFeed != nullptr)
        output->fFeed->Take(reinterpret_cast<int16*>(stream), frames);
    else
        std::memset(stream, 0, size_t(length));
    if (const float gain = output->fGain.load(std::memory_order_relaxed); gain < 1) {
        auto* samples = reinterpret_cast<int16*>(stream);
        for (int64 i = 0; i < frames * 2; i++)
            samples[i] = int16(float(samples[i]) * gain);
    }
    output->fBufferStart = output->fTaken;
    output->fBufferFrames = frames;
    output->fBufferTime = NowMicroseconds();
    output->fTaken += frames;
}

void SdlAudioOutput::SetVolume(float gain) {
    fGain.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
}

bool SdlAudioOutput::Initialise(std::string& error) {
    if (fInitialised)
        return true;
    // The display backend leaves signals alone too; one SDL, one rule.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietSoundLibraries();
    if (ProbeSoundServer() == SoundServerState::NoOutputs) {
        error = "the sound server (PulseAudio) has no output device (no sink)";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    fInitialised = true;
    return true;
}

bool SdlAudioOutput::OpenDevice(int32 sampleRate, std::string& error) {
    if (!Initialise(error))
        return false;
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kDeviceBufferFrames;
    wanted.callback = &SdlAudioOutput::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts our format for the hardware, so the
    // callback always counts frames at the sound's own rate.
    fDevice =
        SDL_OpenAudioDevice(fDeviceName.empty() ? nullptr : fDeviceName.c_str(), 0, &wanted, &obtained, 0);
    if (fDevice == 0) {
        error = SDL_GetError();
        return false;
    }
    fSampleRate = sampleRate;
    return true;
}

void SdlAudioOutput::CloseDevice() {
    if (fDevice != 0)
        SDL_CloseAudioDevice(fDevice);
    fDevice = 0;
    fPlaying = false;
}

bool SdlAudioOutput::Play(SoundFeed& feed, int32 sampleRate, std::string& error) {
    if (fDevice != 0 && sampleRate != fSampleRate)
        CloseDevice();
    if (fDevice == 0 && !OpenDevice(sampleRate, error))
        return false;
    {
        DeviceLock lock(fDevice);
        fFeed = &feed;
        fTaken = fBufferStart = fBufferFrames = 0;
        fBufferTime = -1;
        fPaused = false;
        fReported = 0;
    }
    fPlaying = true;
    SDL_PauseAudioDevice(fDevice, 0);
    return true;
}

void SdlAudioOutput::SetPaused(bool paused) {
    if (!fPlaying)
        return;
    if (paused)
        SDL_PauseAudioDevice(fDevice, 1);
    {
        DeviceLock lock(fDevice);
        if (paused == fPaused)
            return;
        bigtime_t now = NowMicroseconds();
        if (paused)
            fReported = std::max(fReported, EstimateLocked(now));
        else if (fBufferTime >= 0)
            fBufferTime = now; // the held buffer resumes from here
        fPaused = paused;
    }
    if (!paused)
        SDL_PauseAudioDevice(fDevice, 0);
}

void SdlAudioOutput::Stop() {
    if (!fPlaying)
        return;
    SDL_PauseAudioDevice(fDevice, 1);
    DeviceLock lock(fDevice);
    fFeed = nullptr;
    fPlaying = false;
}

int64 SdlAudioOutput::EstimateLocked(bigtime_t now) const {
    if (fBufferTime < 0)
        return 0;
    int64 since = std::max<int64>(0, (now - fBufferTime) * fSampleRate / 1000000);
    return fBufferStart + std::min(since, fBufferFrames);
}

int64 SdlAudioOutput::FramesPlayed() {
    if (fDevice == 0)
        return 0;
    DeviceLock lock(fDevice);
    if (!fPaused)
        fReported = std::max(fReported, EstimateLocked(NowMicroseconds()));
    return fReported;
}

bool SdlAudioOutput::Lost() {
    return fPlaying && SDL_GetAudioDeviceStatus(fDevice) == SDL_AUDIO_STOPPED;
}

} // namespace vxplay
