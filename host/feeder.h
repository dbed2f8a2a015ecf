// The player's feeder thread: it hands the engine its blocks, one job at a
// time, never on the sound device's callback. Free play runs the files from
// start to end, paced by the sound (or the clock, or not at all); a script
// runs short jobs instead: so many blocks, so many seconds, the next file.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/engine_instance.h"
#include "host/pacer.h"
#include "host/playback.h"
#include "host/songs.h"
#include "platform/kernel/OS.h"

namespace vxplay {

class Feeder final : public Playback {
public:
    // [any thread] Told the path of each file as it starts, after the sink.
    using SongListener = std::function<void(const std::string& path)>;

    // [host thread] Nothing runs yet. `sink`, `songs`, `clock` and `output`
    // (null: no sound device) are not owned and must outlive the feeder.
    Feeder(BlockSink& sink, const std::vector<Song>& songs, PacingMode mode, PacerClock& clock,
           AudioOutput* output);
    // [host thread] Stops the job in progress and ends the thread.
    ~Feeder() override;
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    // [host thread, before Start] Called on the feeder thread.
    void SetSongListener(SongListener listener) { fListener = std::move(listener); }

    // [host thread] Spawns "vxplay feeder". False with a message if it cannot.
    bool Start(std::string& error);

    // [host thread] Each runs one job on the feeder thread and returns when
    // it is over; blocks meanwhile. The first block of a file is preceded by
    // its file_changed.
    // Every file from the current one (where it stands) to the last, paced;
    // SkipSong() moves on to the next.
    FeedResult PlayAll() override;
    // The next `count` blocks of the current file, each as soon as the
    // previous filter returned. Refused when the file has fewer left.
    FeedResult PlayBlocks(int64 count) override;
    // The next `seconds` of the current file, paced: blocks go by unseen if
    // filter is slow. Refused when the file has less left.
    FeedResult PlaySeconds(int64 seconds) override;
    // Moves to the start of the next file and calls file_changed. Refused
    // after the last.
    FeedResult NextSong() override;

    // [any thread] Hold or resume paced playback; time stands still.
    void SetPaused(bool paused) override;
    // [any thread] In PlayAll, ends the current file; the next one starts.
    void SkipSong() override;
    // [any thread] Ends the job in progress and refuses every later one
    // (they answer kStopped). Never blocks on the engine.
    void Stop() override;

    // [any thread] The file playing, or to be played next; empty when none.
    std::string CurrentPath() const;
    // [any thread] The figures so far.
    LagStats Lag() const override;

private:
    struct Job {
        enum Kind { kAll, kBlocks, kSeconds, kNextSong } kind;
        int64 amount = 0;
    };

    static status_t ThreadEntry(void* self);
    void Loop();
    FeedResult Run(Job job);
    FeedResult RunJob(const Job& job);
    FeedResult RunAll();
    FeedResult RunBlocks(int64 count);
    FeedResult RunSeconds(int64 seconds);
    FeedResult RunNextSong();
    // Refusal for `blocks` more blocks of the current file, or nullopt.
    std::optional<FeedResult> CheckLeftLocked(int64 blocks) const;
    void Announce(size_t song);
    // Feeds what the pacer hands until it runs out; fNextBlock is left alone.
    FeedEnd FeedPaced(const Song& song);
    int32 FeedBlock(const Song& song, int64 index);

    BlockSink& fSink;
    const std::vector<Song>& fSongs;
    Pacer fPacer;
    SongListener fListener;
    std::vector<int16> fScratch; // feeder thread only

    mutable std::mutex fLock;
    std::condition_variable fChanged;
    thread_id fThread = -1;
    std::optional<Job> fJob;
    std::optional<FeedResult> fResult;
    bool fExit = false;
    bool fStopping = false;
    size_t fSong = 0;        // current file
    int64 fNextBlock = 0;    // its next block
    bool fAnnounced = false; // file_changed was called for it
    LagStats fLag;
};

} // namespace vxplay
