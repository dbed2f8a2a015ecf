#include "host/audio/sdl_audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "host/audio/quiet_sound_libraries.h"
#include "host/audio/sound_server_probe.h"

namespace vxplay {

namespace {

// About 186 ms at 44.1 kHz. SDL's PulseAudio driver asks the server for a
// latency of one buffer, and the server's requests (each a wake of SDL's
// client thread) come in a fixed fraction of it: 1024 frames meant about 170
// wakes a second, 4096 about 41, 8192 about 15.
constexpr Uint16 kDeviceBufferFrames = 8192;

// The sound server holds about one buffer more than was heard. With 4096
// frames the pictures were shown about that far (75 to 90 ms) ahead of the
// sound; the larger buffer queues more, and the estimate leaves the
// difference out so that the pictures keep their place against the sound.
constexpr int64 kExtraQueuedFrames = kDeviceBufferFrames - 4096;

// Frames the output keeps of what it handed the device, so that a held sound
// resumes from what was heard rather than after what the closed device
// dropped; a power of two several buffers long.
constexpr int64 kHistoryFrames = 4 * int64(kDeviceBufferFrames);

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

SdlAudioOutput::SdlAudioOutput() : fHistory(size_t(kHistoryFrames) * 2, 0) {}

SdlAudioOutput::~SdlAudioOutput() {
    CloseDevice();
    fCloser.Finish();
    if (fInitialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Fill(void* self, uint8* stream, int length) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    auto* samples = reinterpret_cast<int16*>(stream);
    const int64 frames = length / int(2 * sizeof(int16));
    // A resumed sound first plays again what the device took but did not play.
    const int64 replayed = std::clamp<int64>(output->fReplayEnd - output->fTaken, 0, frames);
    output->CopyHistory(output->fTaken, replayed, samples, false);
    int16* fresh = samples + replayed * 2;
    if (output->fFeed != nullptr)
        output->fFeed->Take(fresh, frames - replayed);
    else
        std::memset(fresh, 0, size_t(frames - replayed) * 2 * sizeof(int16));
    output->CopyHistory(output->fTaken + replayed, frames - replayed, fresh, true);
    if (const float gain = output->fGain.load(std::memory_order_relaxed); gain < 1) {
        for (int64 i = 0; i < frames * 2; i++)
            samples[i] = int16(float(samples[i]) * gain);
    }
    output->fBufferStart = output->fTaken;
    output->fBufferFrames = frames;
    output->fBufferTime = NowMicroseconds();
    output->fTaken += frames;
}

void SdlAudioOutput::CopyHistory(int64 frame, int64 frames, int16* samples, bool keep) {
    for (int64 done = 0; done < frames;) {
        const int64 slot = (frame + done) % kHistoryFrames;
        const int64 count = std::min(frames - done, kHistoryFrames - slot);
        int16* kept = &fHistory[size_t(slot) * 2];
        int16* out = samples + done * 2;
        const size_t bytes = size_t(count) * 2 * sizeof(int16);
        if (keep)
            std::memcpy(kept, out, bytes);
        else
            std::memcpy(out, kept, bytes);
        done += count;
    }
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
    const char* name = fDeviceName.empty() ? nullptr : fDeviceName.c_str();
    fDevice = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
    if (fDevice == 0 && fCloser.Pending() > 0) {
        // A driver with a single device opens it once the last one is gone.
        fCloser.WaitUntilClosed();
        fDevice = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
    }
    if (fDevice == 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_PauseAudioDevice(fDevice, 0);
    return true;
}

void SdlAudioOutput::CloseDevice() {
    // Fill() is not called again once this returns; SDL's thread ends later.
    fCloser.Close(fDevice);
    fDevice = 0;
}

bool SdlAudioOutput::Play(SoundFeed& feed, int32 sampleRate, std::string& error) {
    // A fresh device each time: the new sound does not wait behind what the
    // last one still queued (before a seek, the end of the last file), which
    // plays out beside it while that device closes.
    CloseDevice();
    fPlaying = false;
    fFeed = &feed;
    fSampleRate = sampleRate;
    fTaken = fBufferStart = fBufferFrames = fReplayEnd = 0;
    fBufferTime = -1;
    fPaused = fLost = false;
    fReported = 0;
    if (!OpenDevice(sampleRate, error)) {
        fFeed = nullptr;
        return false;
    }
    fPlaying = true;
    return true;
}

void SdlAudioOutput::SetPaused(bool paused) {
    if (!fPlaying || paused == fPaused || fLost)
        return;
    fPaused = paused;
    if (paused) {
        // SDL feeds a paused device silence at the full rate, which keeps the
        // sound server's client thread waking; a closed one costs nothing
        // once the server has played what it queued.
        {
            DeviceLock lock(fDevice);
            fReported = std::max(fReported, EstimateLocked(NowMicroseconds()));
        }
        CloseDevice();
        // What the device took beyond what was heard plays again on resuming.
        fReported = std::max(fReported, fTaken - (kHistoryFrames - kDeviceBufferFrames));
        fReplayEnd = fTaken;
        fTaken = std::min(fReported, fTaken);
        fBufferTime = -1;
        return;
    }
    std::string ignored;
    if (!OpenDevice(fSampleRate, ignored))
        fLost = true;
}

void SdlAudioOutput::Stop() {
    if (!fPlaying)
        return;
    CloseDevice();
    fFeed = nullptr;
    fPlaying = false;
}

int64 SdlAudioOutput::EstimateLocked(bigtime_t now) const {
    if (fBufferTime < 0)
        return 0;
    // On to every frame taken, past the latest buffer's length: a callback
    // that comes a little late leaves the figure running rather than
    // standing at the buffer's end.
    int64 since = std::max<int64>(0, (now - fBufferTime) * fSampleRate / 1000000);
    return std::max<int64>(0, fBufferStart + std::min(since, fBufferFrames + kExtraQueuedFrames) -
                                  kExtraQueuedFrames);
}

int64 SdlAudioOutput::FramesPlayed() {
    // Closed while held or stopped: the figure stands where it was.
    if (fDevice == 0)
        return fReported;
    DeviceLock lock(fDevice);
    if (!fPaused)
        fReported = std::max(fReported, EstimateLocked(NowMicroseconds()));
    return fReported;
}

bool SdlAudioOutput::Lost() {
    if (!fPlaying)
        return false;
    return fLost || (fDevice != 0 && SDL_GetAudioDeviceStatus(fDevice) == SDL_AUDIO_STOPPED);
}

} // namespace vxplay
