// Sound output through SDL audio.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "host/audio/audio_output.h"
#include "host/audio/sdl_device_closer.h"

namespace vxplay {

// Plays through SDL's default output device, opened at the sound's own rate
// (SDL converts for the hardware). Set SDL_AUDIODRIVER=dummy to play into
// nothing at the real pace, as the tests do.
//
// FramesPlayed() counts the frames SDL's callback took before its latest
// buffer, plus as much of that buffer as the time since it was taken covers
// (the callback takes a whole buffer, 8192 frames, at once, and blocks are
// shorter than that), less what the larger buffer queues beyond a 4096-frame
// one.
//
// A device is opened for each Play() and closed by Stop() and while held, so
// that no SDL audio thread runs then and a new sound does not wait behind
// what the last device queued; a held sound resumes from the frame heard,
// replaying what the closed device had taken beyond it.
class SdlAudioOutput final : public AudioOutput {
public:
    // [host thread] Opens nothing yet; the first Play() initialises SDL
    // audio. Initialise SDL subsystems from one thread at a time: SDL's own
    // bookkeeping of them is not thread safe.
    SdlAudioOutput();
    // [host thread] Initialises SDL audio now rather than in the first
    // Play(), so that it happens before anything else in the process starts
    // SDL (the sdl display backend does, on the window server's thread).
    // False with SDL's reason when there is no audio here; Play() then fails.
    bool Initialise(std::string& error);
    // [host thread, before the first Play()] Plays through the output device
    // of that name (as SDL lists it) instead of the default one.
    void SetDevice(std::string name) { fDeviceName = std::move(name); }

    // [host thread] Closes the devices and shuts SDL audio down again.
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool Play(SoundFeed& feed, int32 sampleRate, std::string& error) override;
    void SetPaused(bool paused) override;
    void Stop() override;
    int64 FramesPlayed() override;
    bool Lost() override;

    // [any thread] How loud the sound plays, from 0 (silent) to 1 (as
    // decoded, the default); only what is heard changes.
    void SetVolume(float gain);

private:
    // [SDL's audio thread] Copies the next buffer of sound. Never blocks
    // beyond SDL's device lock, which SDL holds around it; allocates nothing.
    static void Fill(void* self, uint8* stream, int length);
    // [SDL's audio thread, or the host side with no device open] Copies
    // `frames` frames from `frame` on between `samples` and the history:
    // into it when `keep`, else out of it.
    void CopyHistory(int64 frame, int64 frames, int16* samples, bool keep);

    bool OpenDevice(int32 sampleRate, std::string& error);
    void CloseDevice();
    int64 EstimateLocked(bigtime_t now) const;

    bool fInitialised = false;
    SdlDeviceCloser fCloser; // every device this output is done with
    std::string fDeviceName; // "": the default output
    uint32 fDevice = 0;
    int32 fSampleRate = 0;
    bool fPlaying = false; // between Play() and Stop(); only the host side writes it
    bool fLost = false;    // the device could not be opened again on resuming

    // Guarded by SDL's device lock (the callback runs under it), or by no
    // device being open.
    SoundFeed* fFeed = nullptr;
    int64 fTaken = 0;           // frames handed to the device, silence included
    int64 fBufferStart = 0;     // frame at which the latest buffer began
    int64 fBufferFrames = 0;    // its length
    bigtime_t fBufferTime = -1; // when it was taken; -1 before the first
    bool fPaused = false;
    int64 fReported = 0; // latest FramesPlayed() answer, kept monotonic
    // What the callback handed out, by frame modulo its size, and the end of
    // what plays again from it after resuming (from fTaken on).
    std::vector<int16> fHistory;
    int64 fReplayEnd = 0;
    std::atomic<float> fGain{1};
};

} // namespace vxplay
