// A clock that moves only when told to and a sound output that plays by it.
#pragma once

#include <atomic>
#include <vector>

#include "host/audio/audio_output.h"
#include "host/audio/pacer.h"

namespace vxplay::testing {

// Waiting jumps straight to the deadline, so a paced run takes no real time.
class ManualClock final : public PacerClock {
public:
    bigtime_t Now() override { return fNow.load(); }
    void WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, bigtime_t deadline) override {
        fWaits++;
        bigtime_t now = fNow.load();
        while (now < deadline && !fNow.compare_exchange_weak(now, deadline)) {
        }
    }
    void Advance(bigtime_t microseconds) { fNow += microseconds; }
    int Waits() const { return fWaits.load(); }

private:
    std::atomic<bigtime_t> fNow{5000000};
    std::atomic<int> fWaits{0};
};

// Plays at exactly the sound's rate by the manual clock, `ahead` frames in
// front of it. The pacer serialises calls; tests read the records after.
class FakeOutput final : public AudioOutput {
public:
    explicit FakeOutput(ManualClock& clock) : fClock(clock) {}

    bool Play(SoundFeed& feed, int32 sampleRate, std::string& error) override {
        plays++;
        if (!failure.empty()) {
            error = failure;
            return false;
        }
        fFeed = &feed;
        fStartFrame = feed.Position();
        fRate = sampleRate;
        fStart = fClock.Now();
        fHeld = false;
        return true;
    }
    void SetPaused(bool paused) override {
        pauses.push_back(paused);
        if (paused) {
            fHeldAt = FramesPlayed();
        } else {
            fStart = fClock.Now() - (fHeldAt - ahead) * 1000000 / fRate;
        }
        fHeld = paused;
    }
    void Stop() override {
        stops++;
        fFeed = nullptr;
    }
    int64 FramesPlayed() override {
        if (lost || fHeld)
            return fHeldAt;
        return ahead + (fClock.Now() - fStart) * fRate / 1000000;
    }
    bool Lost() override { return lost; }

    // Makes the device go away now: it stays where it was.
    void Lose() {
        fHeldAt = FramesPlayed();
        lost = true;
    }
    bool Playing() const { return fFeed != nullptr; }
    // Where the feed stood when the latest Play() took it.
    int64 StartFrame() const { return fStartFrame; }

    std::string failure; // Play() fails with this reason unless empty
    int64 ahead = 0;
    bool lost = false;
    int plays = 0;
    int stops = 0;
    std::vector<bool> pauses;

private:
    ManualClock& fClock;
    SoundFeed* fFeed = nullptr;
    int64 fStartFrame = -1;
    int32 fRate = 1;
    bigtime_t fStart = 0;
    bool fHeld = false;
    int64 fHeldAt = 0;
};

} // namespace vxplay::testing
