// Feeds the engine what a capture device delivers, in blocks as from a file:
// free play runs until the player stops, `play N` takes the next N captured
// blocks and `seconds S` the next S seconds. The pace is the device's own;
// nothing is played back.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "host/audio/capture_source.h"
#include "host/player/block_sink.h"
#include "host/player/job_thread.h"
#include "host/player/playback.h"
#include "platform/kernel/OS.h"

namespace vxplay {

class CaptureFeeder final : public Playback {
public:
    // [host thread] Nothing runs yet. `sink` and `source` (open) are not owned
    // and must outlive the feeder. `framesPerBlock` passed CheckBlockFrames.
    CaptureFeeder(BlockSink& sink, CaptureSource& source, int32 framesPerBlock);
    // [host thread] Stops the job in progress and ends the thread.
    ~CaptureFeeder() override;
    CaptureFeeder(const CaptureFeeder&) = delete;
    CaptureFeeder& operator=(const CaptureFeeder&) = delete;

    // [host thread] Spawns "vxplay capture feeder". False with a message if it cannot.
    bool Start(std::string& error);
    // [any thread] The device captured from.
    const std::string& DeviceName() const { return fSource.DeviceName(); }

    // Until Stop(), keeping up: when filter is slower than the sound, the
    // blocks it missed go by unseen.
    FeedResult PlayAll() override;
    // The next `count` blocks captured, none skipped.
    FeedResult PlayBlocks(int64 count) override;
    // The blocks of the next `seconds`, keeping up as PlayAll does.
    FeedResult PlaySeconds(int64 seconds) override;
    // Refused: a capture has no next file.
    FeedResult NextSong() override;

    // While held, captured sound goes by unseen.
    void SetPaused(bool paused) override;
    void SkipSong() override {}
    void Stop() override;
    bool Stopped() const override;
    LagStats Lag() const override;

private:
    struct Job {
        int64 blocks; // -1: until stopped
        bool keepUp;  // skip what filter missed
    };

    FeedResult Run(Job job);
    FeedResult Feed(const Job& job);
    // Waits until a whole block is captured; false once stopped.
    bool WaitForBlock();

    BlockSink& fSink;
    CaptureSource& fSource;
    const int32 fFramesPerBlock;
    std::vector<int16> fBlock; // feeder thread only
    bool fAnnounced = false;   // feeder thread only

    JobThread fJobs;

    mutable std::mutex fLock;
    std::condition_variable fChanged; // Stop and SetPaused wake WaitForBlock
    bool fStopping = false;
    bool fPaused = false;
    LagStats fLag;
};

} // namespace vxplay
