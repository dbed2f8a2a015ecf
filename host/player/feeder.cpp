#include "host/player/feeder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vxplay {

Feeder::Feeder(BlockSink& sink, const std::vector<Song>& songs, int32 framesPerBlock, PacingMode mode,
               PacerClock& clock, AudioOutput* output)
    : fSink(sink), fSongs(songs), fFramesPerBlock(framesPerBlock), fPacer(mode, clock, output),
      fNotice([](const std::string& line) { std::fprintf(stderr, "vxplay: %s\n", line.c_str()); }) {}

Feeder::~Feeder() {
    Stop();
    fJobs.Join();
    // The decoder goes after the pacer has let go of its sound.
    fPacer.Forget();
    fStream.reset();
}

bool Feeder::Start(std::string& error) {
    return fJobs.Start("vxplay feeder", "feeder", error);
}

FeedResult Feeder::PlayAll() {
    return fJobs.Run([this] { return RunAll(); });
}

FeedResult Feeder::PlayBlocks(int64 count) {
    return fJobs.Run([this, count] { return RunBlocks(count); });
}

FeedResult Feeder::PlaySeconds(int64 seconds) {
    return fJobs.Run([this, seconds] { return RunSeconds(seconds); });
}

FeedResult Feeder::NextSong() {
    return fJobs.Run([this] { return RunNextSong(); });
}

void Feeder::SetPaused(bool paused) {
    std::lock_guard lock(fLock);
    fPacer.SetPaused(paused);
}

void Feeder::SkipSong() {
    // Under the lock, so that it stops the file that is current now and not
    // the next one, which starts under the lock too.
    std::lock_guard lock(fLock);
    fPacer.Stop();
}

// A song that played longer than this goes back to its own start on
// "previous", as players do.
constexpr int64 kRestartSeconds = 3;

void Feeder::MoveToLocked(Move move) {
    if (fSong >= fSongs.size() || fStopping)
        return;
    fMove = move;
    fPacer.Stop();
}

std::optional<Feeder::Place> Feeder::PlaceLocked() {
    if (fIncoming || fSong >= fSongs.size())
        return std::nullopt;
    // Keys pressed faster than the feeder takes each move go on from where
    // the last one goes, not from what is heard meanwhile.
    if (fMove) {
        if (fMove->song >= fSongs.size())
            return std::nullopt;
        const Song& song = fSongs[fMove->song];
        return Place{fMove->song, fMove->block * fFramesPerBlock, std::max<int32>(song.sampleRate, 1),
                     song.frames};
    }
    if (!fStream)
        return std::nullopt;
    return Place{fSong, fPacer.FramesHeard(), std::max<int32>(fStream->SampleRate(), 1),
                 fStream->FrameCount()};
}

void Feeder::PreviousSong() {
    std::lock_guard lock(fLock);
    if (fSong >= fSongs.size() || fIncoming)
        return;
    const std::optional<Place> place = PlaceLocked();
    const size_t song = place ? place->song : fSong;
    const bool restart = place && place->frame > kRestartSeconds * place->rate;
    MoveToLocked({restart || song == 0 ? song : song - 1, 0});
}

void Feeder::Seek(int32 seconds) {
    std::lock_guard lock(fLock);
    const std::optional<Place> place = PlaceLocked();
    if (!place)
        return;
    const int64 frame = std::max<int64>(0, place->frame + int64(seconds) * place->rate);
    if (frame >= place->frames)
        MoveToLocked({place->song + 1, 0});
    else
        MoveToLocked({place->song, frame / fFramesPerBlock});
}

void Feeder::ReplaceSongs(std::vector<Song> songs) {
    std::lock_guard lock(fLock);
    if (fStopping || songs.empty())
        return;
    fIncoming = std::move(songs);
    fMove.reset();
    fPacer.Stop();
}

bool Feeder::TakeIncomingLocked() {
    if (!fIncoming)
        return false;
    // The old song's sound goes before the list that holds its decoder.
    MoveOnLocked(0);
    fSongs = std::move(*fIncoming);
    fIncoming.reset();
    return true;
}

void Feeder::Stop() {
    {
        std::lock_guard lock(fLock);
        fStopping = true;
        fPacer.Stop();
        if (fStream)
            fStream->Close();
    }
    fJobs.Refuse();
}

std::string Feeder::CurrentPath() const {
    std::lock_guard lock(fLock);
    return fSong < fSongs.size() ? fSongs[fSong].path : std::string();
}

bool Feeder::Stopped() const {
    std::lock_guard lock(fLock);
    return fStopping;
}

LagStats Feeder::Lag() const {
    std::lock_guard lock(fLock);
    return fLag;
}

int64 Feeder::BlockCountLocked() const {
    return fStream ? fStream->BlockCount() : fSongs[fSong].BlockCount(fFramesPerBlock);
}

std::optional<FeedResult> Feeder::CheckLeftLocked(int64 blocks) const {
    if (fSong >= fSongs.size())
        return FeedResult{FeedEnd::kRefused,
                          fSongs.empty() ? "there is no file to play" : "every file is over"};
    const Song& song = fSongs[fSong];
    int64 left = BlockCountLocked() - fNextBlock;
    if (blocks > left) {
        return FeedResult{FeedEnd::kRefused, "'" + song.path + "' has " + std::to_string(left) + " block" +
                                                 (left == 1 ? "" : "s") + " left, not " +
                                                 std::to_string(blocks)};
    }
    return std::nullopt;
}

std::optional<FeedResult> Feeder::TakeBlocksLocked(int64 blocks) {
    if (auto refusal = CheckLeftLocked(blocks))
        return refusal;
    std::string error;
    if (!OpenLocked(error))
        return FeedResult{FeedEnd::kRefused, error};
    return std::nullopt;
}

bool Feeder::OpenLocked(std::string& error) {
    if (fStream)
        return true;
    fStream = fSongs[fSong].open(fFramesPerBlock, error);
    if (fStream && fStopping)
        fStream->Close();
    return fStream != nullptr;
}

void Feeder::MoveOnLocked(size_t next) {
    fPacer.Forget();
    fStream.reset();
    fSong = next;
    fNextBlock = 0;
    fAnnounced = false;
    fLastRead = -1;
}

void Feeder::Announce(size_t song, int64 firstBlock) {
    {
        std::lock_guard lock(fLock);
        if (fAnnounced)
            return;
        fAnnounced = true;
    }
    fSink.FileChanged(fSongs[song].path);
    fToldSecond = -1;
    fStarting = true;
    Tell(song, firstBlock * fFramesPerBlock);
}

void Feeder::Tell(size_t song, int64 frame) {
    const Song& current = fSongs[song];
    int64 second = frame / std::max<int32>(current.sampleRate, 1);
    if (second == fToldSecond || !fListener)
        return;
    fToldSecond = second;
    NowPlaying now;
    now.song = &current;
    now.track = song + 1;
    now.tracks = fSongs.size();
    now.elapsedSeconds = second;
    now.totalSeconds =
        current.frames >= kUnknownLength ? -1 : current.frames / std::max<int32>(current.sampleRate, 1);
    now.starting = fStarting;
    fStarting = false;
    fListener(now);
}

int32 Feeder::FeedBlock(int64 index) {
    // filter takes its samples writable; the stream keeps its own copy for
    // the sound output.
    fScratch.resize(size_t(fStream->ValuesPerBlock()));
    if (!fStream->ReadBlock(index, fScratch.data()))
        return kBlockMissing;
    fLastRead = index;
    return fSink.Filter(fScratch.data(), int32(fScratch.size()));
}

FeedResult Feeder::Shortfall(const std::string& path) {
    std::string failure = fStream->Failure();
    if (failure.empty())
        failure = "'" + path + "' ended sooner than it announced";
    return {FeedEnd::kRefused, failure + "; it has " + std::to_string(fStream->BlockCount()) + " blocks"};
}

FeedEnd Feeder::FeedPaced(size_t song) {
    const int64 framesPerBlock = fFramesPerBlock;
    const double msPerFrame = 1000.0 / fStream->SampleRate();
    int64 previous = -1;
    int64 index;
    while ((index = fPacer.NextBlock()) != kNoMoreBlocks) {
        int32 status = FeedBlock(index);
        if (status == kBlockMissing) {
            fPacer.Stop();
            break;
        }
        if (status == -1) {
            fPacer.Stop();
            return FeedEnd::kEngineQuit;
        }
        if (fPacer.Mode() == PacingMode::kFast) {
            Tell(song, index * framesPerBlock);
            continue;
        }
        int64 heard = fPacer.FramesHeard();
        Tell(song, heard);
        double lag = double(heard - index * framesPerBlock) * msPerFrame;
        std::lock_guard lock(fLock);
        fLag.blocks++;
        if (previous >= 0)
            fLag.skipped += index - previous - 1;
        fLag.totalMs += lag;
        fLag.maxMs = std::max(fLag.maxMs, lag);
        previous = index;
    }
    std::lock_guard lock(fLock);
    return fStopping ? FeedEnd::kStopped : FeedEnd::kDone;
}

bool Feeder::TakeMoveLocked(size_t song) {
    if (TakeIncomingLocked())
        return true;
    if (!fMove)
        return false;
    const Move move = *fMove;
    fMove.reset();
    if (move.song == song && move.block > fLastRead) {
        // On in the same file: the stream reads forward.
        fNextBlock = move.block;
        return true;
    }
    // Back, or another file: blocks read are gone, so it opens again; the
    // same file is not announced again.
    MoveOnLocked(move.song);
    fNextBlock = move.block;
    fAnnounced = move.song == song && move.block > 0;
    return true;
}

FeedResult Feeder::RunAll() {
    for (;;) {
        size_t song;
        int64 first;
        std::string error;
        {
            std::lock_guard lock(fLock);
            if (fStopping)
                return {FeedEnd::kStopped, ""};
            TakeIncomingLocked();
            if (fSong >= fSongs.size())
                return {FeedEnd::kDone, ""};
            song = fSong;
            first = fNextBlock;
            if (!OpenLocked(error))
                MoveOnLocked(song + 1);
        }
        if (!error.empty()) {
            fNotice(error);
            continue;
        }
        Announce(song, first);
        {
            std::lock_guard lock(fLock);
            if (fStopping)
                return {FeedEnd::kStopped, ""};
            // A move asked for while the file was announced: its Stop() came
            // before this Begin().
            if (TakeMoveLocked(song))
                continue;
            fPacer.Begin(*fStream, first);
        }
        FeedEnd end = FeedPaced(song);
        if (end != FeedEnd::kDone)
            return {end, ""};
        {
            std::lock_guard lock(fLock);
            if (TakeMoveLocked(song))
                continue;
        }
        // Over, broken off or skipped: on to the next file.
        if (std::string failure = fStream->Failure(); !failure.empty())
            fNotice(failure);
        std::lock_guard lock(fLock);
        MoveOnLocked(song + 1);
    }
}

FeedResult Feeder::RunBlocks(int64 count) {
    size_t song;
    int64 first;
    {
        std::lock_guard lock(fLock);
        TakeIncomingLocked();
        if (auto refusal = TakeBlocksLocked(count))
            return *refusal;
        song = fSong;
        first = fNextBlock;
    }
    Announce(song, first);
    for (int64 index = first; index < first + count; index++) {
        {
            std::lock_guard lock(fLock);
            if (fStopping)
                return {FeedEnd::kStopped, ""};
            fNextBlock = index + 1;
        }
        int32 status = FeedBlock(index);
        if (status == kBlockMissing) {
            std::lock_guard lock(fLock);
            if (fStopping)
                return {FeedEnd::kStopped, ""};
            fNextBlock = index;
            return Shortfall(fSongs[song].path);
        }
        if (status == -1)
            return {FeedEnd::kEngineQuit, ""};
        Tell(song, index * fFramesPerBlock);
    }
    return {FeedEnd::kDone, ""};
}

FeedResult Feeder::RunSeconds(int64 seconds) {
    size_t song;
    int64 first, count;
    {
        std::lock_guard lock(fLock);
        TakeIncomingLocked();
        if (fSong < fSongs.size()) {
            int64 frames = seconds * fSongs[fSong].sampleRate;
            count = (frames + fFramesPerBlock - 1) / fFramesPerBlock;
        } else {
            count = 0;
        }
        if (auto refusal = TakeBlocksLocked(count))
            return *refusal;
        song = fSong;
        first = fNextBlock;
    }
    Announce(song, first);
    {
        std::lock_guard lock(fLock);
        if (fStopping)
            return {FeedEnd::kStopped, ""};
        fPacer.Begin(*fStream, first, first + count);
    }
    FeedEnd end = FeedPaced(song);
    std::lock_guard lock(fLock);
    if (end == FeedEnd::kDone && fStream->BlockCount() < first + count) {
        fNextBlock = fStream->BlockCount();
        return Shortfall(fSongs[song].path);
    }
    // Blocks that went by unseen count as played: the sound went on.
    fNextBlock = first + count;
    return {end, ""};
}

FeedResult Feeder::RunNextSong() {
    size_t song;
    {
        std::lock_guard lock(fLock);
        // New songs: the next one is their first.
        if (TakeIncomingLocked()) {
            song = 0;
        } else if (fSong + 1 >= fSongs.size()) {
            return {FeedEnd::kRefused,
                    fSongs.empty()
                        ? "there is no file to play"
                        : "there is no file after '" + fSongs[std::min(fSong, fSongs.size() - 1)].path + "'"};
        } else {
            MoveOnLocked(fSong + 1);
            song = fSong;
        }
    }
    Announce(song, 0);
    return {FeedEnd::kDone, ""};
}

} // namespace vxplay
