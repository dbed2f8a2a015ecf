// The seam between the pacer and a sound device, so that pacing by what is
// heard can be tested without one. The pacer makes every call under its own
// lock, so an output never sees two calls at once.
#pragma once

#include <span>
#include <string>

#include "platform/support/SupportDefs.h"

namespace vxplay {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // [any thread] Starts playing `sound` (interleaved 16-bit stereo at
    // `sampleRate`) from its first frame, replacing whatever played; silence
    // follows its end. The output reads `sound` until Stop() or the next
    // Play() returns. Blocks while a device is opened. False, with the reason
    // in `error`, when no device can play it.
    virtual bool Play(std::span<const int16> sound, int32 sampleRate, std::string& error) = 0;

    // [any thread] Holds or resumes the sound; FramesPlayed() stands still
    // while held.
    virtual void SetPaused(bool paused) = 0;

    // [any thread] Ends the sound; the output no longer reads it once this
    // returns.
    virtual void Stop() = 0;

    // [any thread] Frames of the current sound heard so far, counting the
    // silence after its end. Never decreases between Play() calls. May wait
    // briefly for the device's own lock, never for the device to play.
    virtual int64 FramesPlayed() = 0;

    // [any thread] True once the device has gone away while playing (for
    // instance, unplugged): FramesPlayed() will not move again.
    virtual bool Lost() = 0;
};

} // namespace vxplay
