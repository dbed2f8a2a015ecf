#include "host/player/capture_feeder.h"

#include <algorithm>
#include <chrono>

namespace vxplay {

namespace {

// Longest wait between looks at the queue: short enough that Stop() and a
// lost device are seen at once, long enough to cost nothing.
constexpr int64 kLongestWaitMicroseconds = 20000;
constexpr int64 kPausedWaitMicroseconds = 100000;

} // namespace

CaptureFeeder::CaptureFeeder(BlockSink& sink, CaptureSource& source, int32 framesPerBlock)
    : fSink(sink), fSource(source), fFramesPerBlock(framesPerBlock), fBlock(size_t(framesPerBlock) * 2) {}

CaptureFeeder::~CaptureFeeder() {
    Stop();
    fJobs.Join();
}

bool CaptureFeeder::Start(std::string& error) {
    return fJobs.Start("vxplay capture feeder", "capture feeder", error);
}

FeedResult CaptureFeeder::Run(Job job) {
    return fJobs.Run([this, job] { return Feed(job); });
}

FeedResult CaptureFeeder::PlayAll() {
    return Run({-1, true});
}

FeedResult CaptureFeeder::PlayBlocks(int64 count) {
    return Run({count, false});
}

FeedResult CaptureFeeder::PlaySeconds(int64 seconds) {
    int64 frames = seconds * fSource.SampleRate();
    return Run({(frames + fFramesPerBlock - 1) / fFramesPerBlock, true});
}

FeedResult CaptureFeeder::NextSong() {
    return {FeedEnd::kRefused, "a capture has no next file"};
}

void CaptureFeeder::SetPaused(bool paused) {
    std::lock_guard lock(fLock);
    fPaused = paused;
    fChanged.notify_all();
}

void CaptureFeeder::Stop() {
    {
        std::lock_guard lock(fLock);
        fStopping = true;
        fChanged.notify_all();
    }
    fJobs.Refuse();
}

bool CaptureFeeder::Stopped() const {
    std::lock_guard lock(fLock);
    return fStopping;
}

LagStats CaptureFeeder::Lag() const {
    std::lock_guard lock(fLock);
    return fLag;
}

bool CaptureFeeder::WaitForBlock() {
    std::unique_lock lock(fLock);
    for (;;) {
        if (fStopping)
            return false;
        int64 queued = fSource.FramesQueued();
        if (fPaused) {
            fSource.Skip(queued);
        } else if (queued >= fFramesPerBlock) {
            return true;
        }
        if (fSource.Lost())
            return false;
        int64 missing = std::max<int64>(fFramesPerBlock - queued, 1);
        int64 wait = std::min(kLongestWaitMicroseconds, missing * 1000000 / fSource.SampleRate() + 1);
        // Paused, only what is captured meanwhile needs dropping now and then;
        // SetPaused wakes it.
        if (fPaused)
            wait = kPausedWaitMicroseconds;
        fChanged.wait_for(lock, std::chrono::microseconds(wait));
    }
}

FeedResult CaptureFeeder::Feed(const Job& job) {
    if (!fAnnounced) {
        fAnnounced = true;
        fSink.FileChanged(fSource.DeviceName());
    }
    for (int64 done = 0; job.blocks < 0 || done < job.blocks;) {
        if (!WaitForBlock()) {
            std::lock_guard lock(fLock);
            if (fStopping)
                return {FeedEnd::kStopped, ""};
            return {FeedEnd::kRefused, "the capture device '" + fSource.DeviceName() + "' went away"};
        }
        if (job.keepUp) {
            // Only the newest whole block is worth a picture; the rest went by.
            int64 behind = fSource.FramesQueued() / fFramesPerBlock - 1;
            if (job.blocks >= 0)
                behind = std::min(behind, job.blocks - done - 1);
            if (behind > 0) {
                fSource.Skip(behind * fFramesPerBlock);
                done += behind;
                std::lock_guard lock(fLock);
                fLag.skipped += behind;
            }
        }
        fSource.Read(fBlock.data(), fFramesPerBlock);
        done++;
        // The sound captured past this block is what its picture comes late by.
        const double lag = double(fSource.FramesQueued()) * 1000.0 / fSource.SampleRate();
        {
            std::lock_guard lock(fLock);
            fLag.blocks++;
            fLag.totalMs += lag;
            fLag.maxMs = std::max(fLag.maxMs, lag);
        }
        if (fSink.Filter(fBlock.data(), int32(fBlock.size())) == -1)
            return {FeedEnd::kEngineQuit, ""};
    }
    return {FeedEnd::kDone, ""};
}

} // namespace vxplay
