// The seam between the pacer and a sound device, so that pacing by what is
// heard can be tested without one. The pacer makes every call under its own
// lock, so an output never sees two calls at once.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

namespace vxplay {

// What a sound output plays: interleaved 16-bit stereo, taken in order.
class SoundFeed {
public:
    virtual ~SoundFeed() = default;
    // [the output's own thread, e.g. SDL's audio callback] Fills `out` with
    // the next `frames` frames and moves on by as many: silence where nothing
    // is decoded yet and after the end, so that the position always follows
    // the time played. Never blocks; allocates nothing.
    virtual void Take(int16* out, int64 frames) = 0;
    // [any thread] The frame the next Take() starts at.
    virtual int64 Position() const = 0;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // [any thread] Starts playing `feed` at `sampleRate` from where it
    // stands, replacing whatever played. The output calls feed.Take() until
    // Stop() or the next Play() returns. Blocks while a device is opened.
    // False, with the reason in `error`, when no device can play it.
    virtual bool Play(SoundFeed& feed, int32 sampleRate, std::string& error) = 0;

    // [any thread] Holds or resumes the sound; FramesPlayed() stands still
    // while held.
    virtual void SetPaused(bool paused) = 0;

    // [any thread] Ends the sound; the output no longer reads the feed once
    // this returns.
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
