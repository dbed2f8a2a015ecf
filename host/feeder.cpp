/*
 * Runs playback jobs for a calling thread on a thread of its own and feeds the sink from there.
 * Run() leaves a job in fJob and sleeps until Loop() has carried it out and put the outcome in
 * fResult. fSong, fNextBlock and fAnnounced carry the position from one job to the next, so a job
 * starts where the last one left it. fLock guards this state but is released around calls to the
 * sink, the listener and the pacer's NextBlock(), which lets SetPaused(), SkipSong() and Stop()
 * act while a job runs.
 */
#include "host/feeder.h"

#include <algorithm>
#include <cstring>

namespace vxplay {

Feeder::Feeder(BlockSink& sink, const std::vector<Song>& songs, PacingMode mode, PacerClock& clock,
               AudioOutput* output)
    : fSink(sink), fSongs(songs), fPacer(mode, clock, output) {}

Feeder::~Feeder() {
    // Loop() looks at fExit only between jobs, so the job in progress must be ended first. The
    // thread is then waited for, because it uses the members about to be destroyed.
    Stop();
    {
        std::lock_guard lock(fLock);
        fExit = true;
    }
    fChanged.notify_all();
    if (fThread >= 0) {
        status_t ignored;
        wait_for_thread(fThread, &ignored);
    }
}

bool Feeder::Start(std::string& error) {
    fThread = spawn_thread(&Feeder::ThreadEntry, "vxplay feeder", B_URGENT_DISPLAY_PRIORITY, this);
    if (fThread < 0 || resume_thread(fThread) != B_OK) {
        error = "cannot start the feeder thread";
        // With -1 here the destructor has no thread to wait for, and Run() answers at once.
        fThread = -1;
        return false;
    }
    return true;
}

status_t Feeder::ThreadEntry(void* self) {
    static_cast<Feeder*>(self)->Loop();
    return B_OK;
}

void Feeder::Loop() {
    std::unique_lock lock(fLock);
    for (;;) {
        fChanged.wait(lock, [this] { return fExit || fJob.has_value(); });
        if (fExit)
            return;
        Job job = *fJob;
        // Held during the job, the lock would shut out Stop() and deadlock the job itself, which
        // takes fLock again.
        lock.unlock();
        FeedResult result = RunJob(job);
        lock.lock();
        // Cleared only once the job is over, so a set fJob also means that the thread is busy.
        fJob.reset();
        fResult = std::move(result);
        fChanged.notify_all();
    }
}

FeedResult Feeder::Run(Job job) {
    std::unique_lock lock(fLock);
    // Without a thread nobody would ever fill fResult, and the wait below would not end.
    if (fStopping || fThread < 0)
        return {FeedEnd::kStopped, ""};
    fChanged.wait(lock, [this] { return !fJob.has_value(); });
    fResult.reset();
    fJob = job;
    fChanged.notify_all();
    fChanged.wait(lock, [this] { return fResult.has_value(); });
    FeedResult result = std::move(*fResult);
    fResult.reset();
    return result;
}

FeedResult Feeder::PlayAll() {
    return Run({Job::kAll, 0});
}

FeedResult Feeder::PlayBlocks(int64 count) {
    return Run({Job::kBlocks, count});
}

FeedResult Feeder::PlaySeconds(int64 seconds) {
    return Run({Job::kSeconds, seconds});
}

FeedResult Feeder::NextSong() {
    return Run({Job::kNextSong, 0});
}

FeedResult Feeder::RunJob(const Job& job) {
    switch (job.kind) {
    case Job::kAll:
        return RunAll();
    case Job::kBlocks:
        return RunBlocks(job.amount);
    case Job::kSeconds:
        return RunSeconds(job.amount);
    case Job::kNextSong:
        return RunNextSong();
    }
    return {FeedEnd::kRefused, "unknown job"};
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

void Feeder::Stop() {
    std::lock_guard lock(fLock);
    // Set under the same lock as the pacer's Stop(). Jobs check it and call Begin() in one locked
    // step, so either they see the flag and never begin, or the pacer is stopped after it began.
    fStopping = true;
    fPacer.Stop();
    fChanged.notify_all();
}

std::string Feeder::CurrentPath() const {
    std::lock_guard lock(fLock);
    return fSong < fSongs.size() ? fSongs[fSong].path : std::string();
}

LagStats Feeder::Lag() const {
    std::lock_guard lock(fLock);
    return fLag;
}

std::optional<FeedResult> Feeder::CheckLeftLocked(int64 blocks) const {
    // fSong equals the number of files once the last one is over, so this also covers an empty
    // list.
    if (fSong >= fSongs.size())
        return FeedResult{FeedEnd::kRefused,
                          fSongs.empty() ? "there is no file to play" : "every file is over"};
    const Song& song = fSongs[fSong];
    // With 10 blocks and fNextBlock at 7, 3 are left: asking for 3 passes, asking for 4 is
    // refused.
    int64 left = song.blocks.BlockCount() - fNextBlock;
    if (blocks > left) {
        return FeedResult{FeedEnd::kRefused, "'" + song.path + "' has " + std::to_string(left) + " block" +
                                                 (left == 1 ? "" : "s") + " left, not " +
                                                 std::to_string(blocks)};
    }
    return std::nullopt;
}

void Feeder::Announce(size_t song) {
    {
        std::lock_guard lock(fLock);
        if (fAnnounced)
            return;
        // Several jobs may play parts of one file, so the flag keeps the announcement to one until
        // fSong moves on. The lock is dropped before the calls below, so a listener may call
        // CurrentPath().
        fAnnounced = true;
    }
    fSink.FileChanged(fSongs[song].path);
    if (fListener)
        fListener(fSongs[song].path);
}

int32 Feeder::FeedBlock(const Song& song, int64 index) {
    std::span<const int16> block = song.blocks.Block(index);
    // filter takes its samples writable; the sound output reads the original.
    fScratch.resize(block.size());
    std::copy(block.begin(), block.end(), fScratch.begin());
    return fSink.Filter(fScratch.data(), int32(fScratch.size()));
}

FeedEnd Feeder::FeedPaced(const Song& song) {
    const int64 framesPerBlock = song.blocks.FramesPerBlock();
    const double msPerFrame = 1000.0 / song.blocks.SampleRate();
    int64 previous = -1;
    int64 index;
    while ((index = fPacer.NextBlock()) != kNoMoreBlocks) {
        // A return of -1 from the sink's Filter() means the engine has quit, which ends the job.
        if (FeedBlock(song, index) == -1) {
            fPacer.Stop();
            return FeedEnd::kEngineQuit;
        }
        if (fPacer.Mode() == PacingMode::kFast)
            continue;
        // Measured after Filter() has returned, so its running time counts. At 44100 Hz with
        // blocks of 1024, block 10 starts at frame 10240; with 10681 frames heard the lag is 441
        // frames, or 10 ms.
        double lag = double(fPacer.FramesHeard() - index * framesPerBlock) * msPerFrame;
        std::lock_guard lock(fLock);
        fLag.blocks++;
        if (previous >= 0)
            fLag.skipped += index - previous - 1;
        fLag.totalMs += lag;
        fLag.maxMs = std::max(fLag.maxMs, lag);
        previous = index;
    }
    std::lock_guard lock(fLock);
    // The pacer runs out in the same way at the end of the blocks, after SkipSong() and after
    // Stop(); only fStopping tells the last one apart.
    return fStopping ? FeedEnd::kStopped : FeedEnd::kDone;
}

FeedResult Feeder::RunAll() {
    for (;;) {
        size_t song;
        int64 first;
        {
            std::lock_guard lock(fLock);
            if (fStopping)
                return {FeedEnd::kStopped, ""};
            if (fSong >= fSongs.size())
                return {FeedEnd::kDone, ""};
            song = fSong;
            // Not always 0: earlier jobs may have played part of this file.
            first = fNextBlock;
        }
        Announce(song);
        {
            std::lock_guard lock(fLock);
            // Checked again because the lock was free during Announce(), when Stop() may have come
            // in.
            if (fStopping)
                return {FeedEnd::kStopped, ""};
            fPacer.Begin(fSongs[song].blocks, first);
        }
        FeedEnd end = FeedPaced(fSongs[song]);
        // After a stop or an engine quit fSong stays on this file; only a finished or skipped one
        // moves it on.
        if (end != FeedEnd::kDone)
            return {end, ""};
        // Over, or skipped: on to the next file.
        std::lock_guard lock(fLock);
        fSong = song + 1;
        fNextBlock = 0;
        fAnnounced = false;
    }
}

FeedResult Feeder::RunBlocks(int64 count) {
    size_t song;
    int64 first;
    {
        std::lock_guard lock(fLock);
        if (auto refusal = CheckLeftLocked(count))
            return *refusal;
        song = fSong;
        first = fNextBlock;
    }
    Announce(song);
    for (int64 index = first; index < first + count; index++) {
        {
            std::lock_guard lock(fLock);
            if (fStopping)
                return {FeedEnd::kStopped, ""};
            // Advanced before the block is fed, so a block on which the engine quits counts as
            // used.
            fNextBlock = index + 1;
        }
        if (FeedBlock(fSongs[song], index) == -1)
            return {FeedEnd::kEngineQuit, ""};
    }
    return {FeedEnd::kDone, ""};
}

FeedResult Feeder::RunSeconds(int64 seconds) {
    size_t song;
    int64 first, count;
    {
        std::lock_guard lock(fLock);
        if (fSong < fSongs.size()) {
            const BlockSource& blocks = fSongs[fSong].blocks;
            int64 frames = seconds * blocks.SampleRate();
            // Rounds up to whole blocks: 2 seconds at 44100 Hz are 88200 frames, which take 87
            // blocks of 1024.
            count = (frames + blocks.FramesPerBlock() - 1) / blocks.FramesPerBlock();
        } else {
            // The value does not matter here, since CheckLeftLocked() refuses for want of a file
            // before it looks at the count.
            count = 0;
        }
        if (auto refusal = CheckLeftLocked(count))
            return *refusal;
        song = fSong;
        first = fNextBlock;
    }
    Announce(song);
    {
        std::lock_guard lock(fLock);
        if (fStopping)
            return {FeedEnd::kStopped, ""};
        fPacer.Begin(fSongs[song].blocks, first, first + count);
    }
    // SkipSong() cuts only this stretch short and reports kDone; the file stays the current one.
    FeedEnd end = FeedPaced(fSongs[song]);
    std::lock_guard lock(fLock);
    // Blocks that went by unseen count as played: the sound went on.
    fNextBlock = first + count;
    return {end, ""};
}

FeedResult Feeder::RunNextSong() {
    size_t song;
    {
        std::lock_guard lock(fLock);
        // Adding to fSong rather than subtracting from size() keeps an empty list from wrapping
        // round below zero.
        if (fSong + 1 >= fSongs.size()) {
            return {FeedEnd::kRefused,
                    fSongs.empty()
                        ? "there is no file to play"
                        : "there is no file after '" + fSongs[std::min(fSong, fSongs.size() - 1)].path + "'"};
        }
        // The position moves and the file is announced here, but no block is fed; the next job
        // starts at its block 0 without announcing it again.
        song = ++fSong;
        fNextBlock = 0;
        fAnnounced = false;
    }
    Announce(song);
    return {FeedEnd::kDone, ""};
}

} // namespace vxplay
