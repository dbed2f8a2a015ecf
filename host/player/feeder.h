// The player's feeder thread: it hands the engine its blocks, one job at a
// time, never on the sound device's callback. Free play runs the files from
// start to end, paced by the sound (or the clock, or not at all); a script
// runs short jobs instead: so many blocks, so many seconds, the next file.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/pacer.h"
#include "host/player/block_sink.h"
#include "host/player/job_thread.h"
#include "host/player/playback.h"
#include "host/player/songs.h"
#include "platform/kernel/OS.h"

namespace vxplay {

// What is playing, for the player's window.
struct NowPlaying {
    const Song* song = nullptr; // one of the feeder's songs
    size_t track = 0;           // 1-based
    size_t tracks = 0;
    int64 elapsedSeconds = 0;
    int64 totalSeconds = 0; // as announced; -1 when not known
    bool starting = false;  // the file has just started
};

class Feeder final : public Playback {
public:
    // [feeder thread] Told when a file starts (after the sink) and then each
    // time a whole second of it has gone by.
    using SongListener = std::function<void(const NowPlaying& now)>;
    // [feeder thread] One line for the user: a file that cannot be played
    // after all, or that broke off part way. The default writes it to stderr.
    using NoticeSink = std::function<void(const std::string& line)>;

    // [host thread] Nothing runs yet. `sink`, `clock` and `output` (null: no
    // sound device) are not owned and must outlive the feeder; `songs` are
    // copied.
    // Each file is opened when it comes up and cut into blocks of
    // `framesPerBlock` frames.
    Feeder(BlockSink& sink, const std::vector<Song>& songs, int32 framesPerBlock, PacingMode mode,
           PacerClock& clock, AudioOutput* output);
    // [host thread] Stops the job in progress and ends the thread.
    ~Feeder() override;
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    // [host thread, before Start] Called on the feeder thread.
    void SetSongListener(SongListener listener) { fListener = std::move(listener); }
    void SetNoticeSink(NoticeSink notice) { fNotice = std::move(notice); }

    // [host thread] Spawns "vxplay feeder". False with a message if it cannot.
    bool Start(std::string& error);

    // [host thread] Each runs one job on the feeder thread and returns when
    // it is over; blocks meanwhile. The first block of a file is preceded by
    // its file_changed.
    // Every file from the current one (where it stands) to the last, paced;
    // SkipSong() moves on to the next. A file that cannot be opened after
    // all, or breaks off part way, is named in one notice and playing goes
    // on with the next.
    FeedResult PlayAll() override;
    // The next `count` blocks of the current file, each as soon as the
    // previous filter returned. Refused when the file has fewer left, or
    // (after feeding what there was) when it breaks off before.
    FeedResult PlayBlocks(int64 count) override;
    // The next `seconds` of the current file, paced: blocks go by unseen if
    // filter is slow. Refused like PlayBlocks.
    FeedResult PlaySeconds(int64 seconds) override;
    // Moves to the start of the next file and calls file_changed. Refused
    // after the last.
    FeedResult NextSong() override;

    // [any thread] Hold or resume paced playback; time stands still.
    void SetPaused(bool paused) override;
    // [any thread] In PlayAll, ends the current file; the next one starts.
    void SkipSong() override;
    void PreviousSong() override;
    void Seek(int32 seconds) override;
    // [any thread] Plays `songs` instead of every song so far, from the
    // first one's start, as files dropped on a player replace what plays.
    // PlayAll goes on with them (the song playing stops at once); a script's
    // next job starts on them. Nothing happens once stopped, or for none.
    void ReplaceSongs(std::vector<Song> songs);
    // [any thread] Ends the job in progress and refuses every later one
    // (they answer kStopped). Never blocks on the engine.
    void Stop() override;
    bool Stopped() const override;

    // [any thread] The file playing, or to be played next; empty when none.
    std::string CurrentPath() const;
    // [any thread] The figures so far.
    LagStats Lag() const override;

private:
    // Where PlayAll goes on after the pacer was stopped for a move.
    struct Move {
        size_t song;
        int64 block;
    };
    // Where playing stands for a key: the song, the frame in it, its rate and
    // length in frames.
    struct Place {
        size_t song;
        int64 frame;
        int64 rate;
        int64 frames;
    };
    // [fLock held] Where the last move asked for goes, else what is heard;
    // nullopt when nothing plays.
    std::optional<Place> PlaceLocked();
    // [fLock held] Stops the current file to go on at `move`.
    void MoveToLocked(Move move);
    // [fLock held, feeder thread] Goes to the move asked for, if any, from
    // file `song`; true when there was one.
    bool TakeMoveLocked(size_t song);
    // [fLock held, feeder thread] Takes the songs ReplaceSongs gave, if any:
    // true when there were some.
    bool TakeIncomingLocked();

    // The jobs, on the feeder thread.
    FeedResult RunAll();
    FeedResult RunBlocks(int64 count);
    FeedResult RunSeconds(int64 seconds);
    FeedResult RunNextSong();
    // Refusal for `blocks` more blocks of the current file, or nullopt.
    std::optional<FeedResult> CheckLeftLocked(int64 blocks) const;
    int64 BlockCountLocked() const;
    // CheckLeftLocked, then the current file opened: the refusal, or nullopt.
    std::optional<FeedResult> TakeBlocksLocked(int64 blocks);
    // Opens the current file unless it is open; false with the reason.
    bool OpenLocked(std::string& error);
    // Closes the current file and makes the next one current.
    void MoveOnLocked(size_t next);
    void Announce(size_t song, int64 firstBlock);
    void Tell(size_t song, int64 frame);
    // Feeds what the pacer hands until it runs out; fNextBlock is left alone.
    FeedEnd FeedPaced(size_t song);
    // filter's answer, or kBlockMissing when the stream has no such block.
    int32 FeedBlock(int64 index);
    // The refusal for a stream that ended before the blocks asked for.
    FeedResult Shortfall(const std::string& path);

    static constexpr int32 kBlockMissing = -2;

    BlockSink& fSink;
    // Changed only on the feeder thread, under fLock, so that thread reads it
    // without the lock.
    std::vector<Song> fSongs;
    const int32 fFramesPerBlock;
    Pacer fPacer;
    SongListener fListener;
    NoticeSink fNotice;
    std::vector<int16> fScratch; // feeder thread only
    int64 fToldSecond = -1;      // feeder thread only
    bool fStarting = false;      // feeder thread only

    JobThread fJobs;

    mutable std::mutex fLock;
    bool fStopping = false;
    size_t fSong = 0;                     // current file
    std::unique_ptr<BlockStream> fStream; // its sound, once opened (feeder thread)
    int64 fNextBlock = 0;                 // its next block
    bool fAnnounced = false;              // file_changed was called for it
    std::optional<Move> fMove;            // asked for while playing all
    int64 fLastRead = -1;                 // the block ReadBlock read last (feeder thread)
    LagStats fLag;
    // Given by ReplaceSongs, to replace fSongs on the feeder thread.
    std::optional<std::vector<Song>> fIncoming;
};

} // namespace vxplay
