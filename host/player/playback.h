// What a script and free play drive: the jobs that hand blocks to the engine.
// Files go through the Feeder; what the sound server plays goes through the
// CaptureFeeder. Both run every job on a thread of their own, never the host
// thread and never a sound callback.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

namespace vxplay {

// How a job ended.
enum class FeedEnd {
    kDone,       // every block it was asked for went to the engine
    kEngineQuit, // filter answered -1: the engine window was closed
    kStopped,    // Stop() was called
    kRefused,    // the job cannot be done (see the message); nothing was fed
};

struct FeedResult {
    FeedEnd end = FeedEnd::kDone;
    std::string message; // why a job was refused
};

// How far the pictures lag the sound in paced playback: for each block, the
// sound's position when its filter returned (the picture is on the screen by
// then) less the block's first frame.
struct LagStats {
    int64 blocks = 0;  // blocks handed over while paced
    int64 skipped = 0; // blocks that went by while filter was busy
    double totalMs = 0;
    double maxMs = 0;
    double AverageMs() const { return blocks > 0 ? totalMs / double(blocks) : 0; }
};

class Playback {
public:
    virtual ~Playback() = default;

    // [host thread] Each runs one job and returns when it is over.
    // Everything there is to play, paced; SkipSong() moves on.
    virtual FeedResult PlayAll() = 0;
    // The next `count` blocks, each as soon as the previous filter returned.
    virtual FeedResult PlayBlocks(int64 count) = 0;
    // The next `seconds` of sound, paced: blocks go by unseen if filter is slow.
    virtual FeedResult PlaySeconds(int64 seconds) = 0;
    // Moves to the start of the next file and calls file_changed.
    virtual FeedResult NextSong() = 0;

    // [any thread] Hold or resume paced playback.
    virtual void SetPaused(bool paused) = 0;
    // [any thread] In PlayAll, ends the current file.
    virtual void SkipSong() = 0;
    // [any thread] In PlayAll, the previous file, or the current one from its
    // start once more than 3 s of it have been heard. A live source has no
    // files: nothing happens.
    virtual void PreviousSong() {}
    // [any thread] In PlayAll, moves `seconds` on (or back, when negative)
    // in the current file: back no further than its start, on past its end
    // to the next file. Nothing happens for a live source.
    virtual void Seek(int32 /*seconds*/) {}
    // [any thread] Ends the job in progress and refuses every later one
    // (they answer kStopped). Never blocks on the engine.
    virtual void Stop() = 0;
    // [any thread] True once Stop() was called (a script then ends).
    virtual bool Stopped() const { return false; }
    // [any thread] The figures so far.
    virtual LagStats Lag() const = 0;
};

} // namespace vxplay
