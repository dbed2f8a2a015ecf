// When the player's feeder thread hands the next block to `filter`.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "host/audio/audio_output.h"
#include "host/audio/block_stream.h"
#include "platform/support/SupportDefs.h"

namespace vxplay {

// The time base the pacer reads and waits on. Tests put in one that moves only
// when told to, so that pacing is checked without sleeping.
class PacerClock {
public:
    virtual ~PacerClock() = default;
    // [any thread] Microseconds on a monotonic scale. Never blocks.
    virtual bigtime_t Now() = 0;
    // [feeder thread] Waits on `wake`, with `lock` held on entry and on
    // return, until `deadline` has passed or `wake` is notified. May return
    // early; the caller looks at its state again either way.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           bigtime_t deadline) = 0;
};

// The machine's monotonic clock.
class SteadyPacerClock final : public PacerClock {
public:
    bigtime_t Now() override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   bigtime_t deadline) override;
};

enum class PacingMode {
    kAudio,   // the block being heard from the sound device
    kNoAudio, // the block due at the file's rate, by the clock
    kFast,    // every block, as fast as the feeder asks
};

// NextBlock()'s answer once the file is over or was stopped.
inline constexpr int64 kNoMoreBlocks = -1;

// Paces one file's blocks at a time. The feeder thread loops
//   pacer.Begin(source); while ((i = pacer.NextBlock()) != kNoMoreBlocks) filter(block i of source);
// In the paced modes NextBlock() answers the block being heard (or due) now,
// each at most once: blocks that went by while `filter` was busy are skipped,
// never queued up. In kAudio the pacer plays the sound; when no device plays
// it, or the device goes away, it paces as kNoAudio from there on and says so
// once through the notice sink.
class Pacer {
public:
    using NoticeSink = std::function<void(const std::string&)>;

    // [host thread] `clock` and `output` (used in kAudio only; null counts as
    // no device) are not owned and must outlive the pacer. `notice` receives
    // one line for the user, with the pacer's lock held (so it must not call
    // the pacer); the default writes it to stderr.
    Pacer(PacingMode mode, PacerClock& clock, AudioOutput* output, NoticeSink notice = {});
    // [host thread] Stops the sound.
    ~Pacer();
    Pacer(const Pacer&) = delete;
    Pacer& operator=(const Pacer&) = delete;

    // [feeder thread] Starts pacing `source` from block `first` (and, in
    // kAudio, playing it from there), ending the previous file. The stretch
    // ends before block `end` (-1: at the end of the sound; a sound that
    // turns out shorter ends the stretch there); a script plays a file in
    // such stretches. `source` must stay alive until NextBlock() has answered
    // kNoMoreBlocks or Stop() has returned, and until Forget() when anything
    // may still call FramesHeard(). A held pacer stays held.
    void Begin(BlockStream& source, int64 first = 0, int64 end = -1);

    // [feeder thread] Stops, and reads nothing of the source from here on.
    void Forget();

    // [feeder thread] Blocks until a block not handed over yet is due, and
    // answers its index; kNoMoreBlocks once the stretch is over (in the paced
    // modes, once it has been heard to its end), after Stop(), or before any
    // Begin(). Blocks indefinitely while held (SetPaused); Stop() wakes it.
    int64 NextBlock();

    // [any thread] Frames of the current file heard (kAudio) or due by the
    // clock (kNoAudio) by now, counted from the file's start: how far the
    // sound is past the block whose picture has just appeared. In kFast, the
    // first frame of the block handed last.
    int64 FramesHeard();

    // [any thread] Holds or resumes playing; a held file's time stands still.
    void SetPaused(bool paused);

    // [any thread] Ends the current file: the sound stops and NextBlock()
    // answers kNoMoreBlocks, also when it is already waiting.
    void Stop();

    // [any thread] The mode in effect: kAudio falls back to kNoAudio.
    PacingMode Mode() const;

private:
    int64 HeardLocked(bigtime_t now);
    void FallBackLocked(const std::string& reason, int64 heard, bigtime_t now);
    void FinishLocked();

    PacerClock& fClock;
    AudioOutput* fOutput;
    NoticeSink fNotice;

    mutable std::mutex fLock;
    std::condition_variable fWake;
    PacingMode fMode;
    bool fToldFallBack = false;
    BlockStream* fSource = nullptr;
    bool fStopped = true;
    bool fPaused = false;
    int64 fLastHanded = -1;
    int64 fEndBlock = 0;   // the stretch ends before this block
    int64 fEndFrame = 0;   // and once this frame is heard
    int64 fFirstFrame = 0; // kAudio: the device plays from this frame
    // kNoAudio: frames heard at fBaseTime; while held, frames heard in all.
    int64 fBaseFrames = 0;
    bigtime_t fBaseTime = 0;
};

} // namespace vxplay
