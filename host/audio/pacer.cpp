/*
 * Decides which block is due by working out how many frames have been heard. That figure comes
 * from the sound output, or from the clock and a base of frames and time; the fast mode ignores
 * both and just counts blocks. Begin sets up a stretch, NextBlock loops between computing the
 * position and waiting, and the other calls change state under the same lock and wake it. Methods
 * ending in Locked expect fLock to be held.
 */
#include "host/audio/pacer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace vxplay {

bigtime_t SteadyPacerClock::Now() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

void SteadyPacerClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                 bigtime_t deadline) {
    wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::microseconds(deadline)));
}

Pacer::Pacer(PacingMode mode, PacerClock& clock, AudioOutput* output, NoticeSink notice)
    : fClock(clock), fOutput(output), fNotice(std::move(notice)), fMode(mode) {
    if (!fNotice)
        fNotice = [](const std::string& line) { std::fprintf(stderr, "vxplay: %s\n", line.c_str()); };
}

Pacer::~Pacer() {
    std::lock_guard lock(fLock);
    if (!fStopped)
        FinishLocked();
}

void Pacer::Begin(BlockStream& source, int64 first, int64 end) {
    std::lock_guard lock(fLock);
    bigtime_t now = fClock.Now();
    int64 blocks = source.BlockCount();
    first = std::clamp<int64>(first, 0, blocks);
    // The end is never before the start, so a stretch may be empty; NextBlock then finishes at
    // once unless held.
    end = end < 0 ? blocks : std::clamp<int64>(end, first, blocks);
    fSource = &source;
    fStopped = false;
    fLastHanded = first - 1;
    fEndBlock = end;
    // Cuts off the last block's padding: 2500 frames in blocks of 1024 make three blocks, but the
    // sound ends at 2500, not 3072.
    fEndFrame = std::min(end * source.FramesPerBlock(), source.FrameCount());
    fFirstFrame = std::min(first * source.FramesPerBlock(), source.FrameCount());
    fBaseFrames = fFirstFrame;
    fBaseTime = now;
    if (fMode == PacingMode::kAudio) {
        std::string reason = "no sound output";
        // The source's position must be set before Play, because the output may read from the
        // source as soon as it starts.
        source.StartSound(fFirstFrame);
        if (fOutput == nullptr || !fOutput->Play(source, source.SampleRate(), reason))
            FallBackLocked("no sound device (" + reason + ")", fFirstFrame, now);
        else if (fPaused)
            fOutput->SetPaused(true);
    }
    fWake.notify_all();
}

int64 Pacer::NextBlock() {
    std::unique_lock lock(fLock);
    for (;;) {
        if (fSource == nullptr || fStopped)
            return kNoMoreBlocks;
        // A stream may find out only now that it ends sooner.
        fEndBlock = std::min(fEndBlock, fSource->BlockCount());
        fEndFrame = std::min(fEndFrame, fSource->FrameCount());
        if (fPaused) {
            fWake.wait(lock);
            continue;
        }
        if (fMode == PacingMode::kFast) {
            if (fLastHanded + 1 < fEndBlock)
                return ++fLastHanded;
            FinishLocked();
            return kNoMoreBlocks;
        }
        bigtime_t now = fClock.Now();
        // This may switch the mode to kNoAudio when the device is lost; the position returned is
        // still the right one to go on from.
        int64 heard = HeardLocked(now);
        if (heard >= fEndFrame) {
            FinishLocked();
            return kNoMoreBlocks;
        }
        int64 framesPerBlock = fSource->FramesPerBlock();
        int64 block = heard / framesPerBlock;
        // With blocks of 1024 and 5000 frames heard, block 4 is due; if block 1 was handed over
        // last, blocks 2 and 3 are skipped.
        if (block > fLastHanded) {
            fLastHanded = block;
            return block;
        }
        // Until the next block is due or the sound ends, whichever comes
        // first: the last block's padding is never waited out. Rounded up,
        // so that it is due by the time the wait ends.
        int64 rate = fSource->SampleRate();
        int64 framesToGo = std::min((block + 1) * framesPerBlock, fEndFrame) - heard;
        // In the same example 120 frames remain, which at 44100 Hz is a wait of 2722 microseconds.
        // An early wake only goes round the loop again.
        fClock.WaitUntil(lock, fWake, now + (framesToGo * 1000000 + rate - 1) / rate);
    }
}

void Pacer::SetPaused(bool paused) {
    std::lock_guard lock(fLock);
    if (paused == fPaused)
        return;
    bigtime_t now = fClock.Now();
    bool playing = fSource != nullptr && !fStopped;
    if (playing && fMode == PacingMode::kNoAudio) {
        // Must run before fPaused changes, since HeardLocked answers the old base once paused.
        // Resuming moves only the base time, so the held time is not counted.
        if (paused)
            fBaseFrames = HeardLocked(now);
        else
            fBaseTime = now;
    }
    if (playing && fMode == PacingMode::kAudio)
        fOutput->SetPaused(paused);
    fPaused = paused;
    fWake.notify_all();
}

void Pacer::Stop() {
    std::lock_guard lock(fLock);
    if (!fStopped)
        FinishLocked();
    fWake.notify_all();
}

void Pacer::Forget() {
    std::lock_guard lock(fLock);
    if (!fStopped)
        FinishLocked();
    fSource = nullptr;
    fWake.notify_all();
}

int64 Pacer::FramesHeard() {
    std::lock_guard lock(fLock);
    if (fSource == nullptr)
        return 0;
    if (fMode == PacingMode::kFast)
        return std::max<int64>(fLastHanded, 0) * fSource->FramesPerBlock();
    return HeardLocked(fClock.Now());
}

PacingMode Pacer::Mode() const {
    std::lock_guard lock(fLock);
    return fMode;
}

int64 Pacer::HeardLocked(bigtime_t now) {
    if (fMode == PacingMode::kAudio) {
        // The output counts from where it began playing, so the stretch's first frame is added to
        // get a position in the file.
        int64 heard = fFirstFrame + fOutput->FramesPlayed();
        if (fOutput->Lost())
            FallBackLocked("the sound device went away", heard, now);
        return heard;
    }
    if (fPaused)
        return fBaseFrames;
    // Multiplying before dividing keeps the precision: half a second at 44100 Hz adds 22050
    // frames.
    return fBaseFrames + (now - fBaseTime) * fSource->SampleRate() / 1000000;
}

// Restarts the count from `heard` at `now`, so the position carries on without a jump. Nothing
// sets the mode back to kAudio, so later stretches run by the clock too.
void Pacer::FallBackLocked(const std::string& reason, int64 heard, bigtime_t now) {
    if (fOutput != nullptr)
        fOutput->Stop();
    fSource->StopSound();
    fMode = PacingMode::kNoAudio;
    fBaseFrames = heard;
    fBaseTime = now;
    if (!fToldFallBack)
        fNotice(reason + "; going on without sound at the file's rate");
    fToldFallBack = true;
}

// Callers check fStopped first, which also guarantees a source here. The output stops before the
// source is told that no one reads it.
void Pacer::FinishLocked() {
    fStopped = true;
    if (fMode == PacingMode::kAudio && fOutput != nullptr) {
        fOutput->Stop();
        fSource->StopSound();
    }
}

} // namespace vxplay
