#include "host/render/render_sink.h"

#include <algorithm>

namespace vxplay {

RenderSink::RenderSink(BlockSink& engine, std::vector<RenderTrack> tracks, VideoFormat format,
                       VideoWriter& writer, Grab grab, RenderProgress& progress, std::function<void()> failed,
                       bool guarded)
    : fEngine(engine), fTracks(std::move(tracks)), fFormat(std::move(format)), fWriter(writer),
      fGrab(std::move(grab)), fProgress(progress), fFailed(std::move(failed)), fGuarded(guarded) {}

void RenderSink::FileChanged(const std::string& path) {
    fTrack++;
    fTrackFramesFed = 0;
    fEngine.FileChanged(path);
}

int32 RenderSink::Filter(short* samples, int32 count) {
    // The real sound of the block: a file's last block is padded.
    int64 frames = count / 2;
    int32 rate = fFormat.sampleRate;
    if (fTrack >= 0 && fTrack < int64(fTracks.size())) {
        const RenderTrack& track = fTracks[size_t(fTrack)];
        rate = track.sampleRate;
        frames = std::clamp<int64>(track.frames - fTrackFramesFed, 0, frames);
    }
    fTrackFramesFed += count / 2;
    fSound.assign(samples, samples + frames * 2);
    int32 status = fEngine.Filter(samples, count);
    if (fError.empty() && !Film(fSound.data(), frames, rate))
        fFailed();
    return status;
}

void RenderSink::Fail(const std::string& error) {
    if (fError.empty())
        fError = error;
}

bool RenderSink::Film(const short* samples, int64 frames, int32 rate) {
    if (rate != fSegmentRate) {
        if (fSegmentRate > 0)
            fEarlier += (long double)fSegmentFrames / fSegmentRate;
        fSegmentRate = rate;
        fSegmentFrames = 0;
    }
    fSegmentFrames += frames;
    // Every frame before the block's end shows this block's picture. The
    // screen is read only for a block that has a frame (or opens the video):
    // with blocks far shorter than a frame most have none.
    const long double end = fEarlier + (long double)fSegmentFrames / fSegmentRate;
    const bool framed = (long double)fWriter.Pictures() / fFormat.fps < end;
    std::string error;
    if (framed || !fOpened)
        error = fGrab(&fPicture, &fPictureWidth, &fPictureHeight);
    if (error.empty() && !fOpened) {
        fFormat.width = fPictureWidth;
        fFormat.height = fPictureHeight;
        if (fWriter.Open(fFormat, error))
            fOpened = true;
    }
    if (error.empty())
        fWriter.AddSound(samples, frames, rate, error);
    if (!error.empty()) {
        Fail(error);
        return false;
    }
    while ((long double)fWriter.Pictures() / fFormat.fps < end) {
        // Each frame is damped on its own, so a damped picture held for
        // several frames eases toward the engine's.
        const uint8* frame = fPicture.data();
        if (fGuarded) {
            fFrame = fPicture;
            fGuard.Pass(fFrame.data(), fPictureWidth, fPictureHeight, fPictureWidth * 3,
                        double(fWriter.Pictures()) / fFormat.fps, FlashGuard::Layout::kRgb24);
            frame = fFrame.data();
        }
        if (!fWriter.AddPicture(frame, fPictureWidth, fPictureHeight, error)) {
            Fail(error);
            return false;
        }
    }
    fProgress.Update(Seconds());
    return true;
}

double RenderSink::Seconds() const {
    return double(fWriter.Pictures()) / fFormat.fps;
}

bool RenderSink::Finish(std::string& error) {
    if (fError.empty() && !fOpened)
        fError = "nothing was played, so there is no video to write";
    if (fError.empty() && !fWriter.Finish(error))
        fError = error;
    error = fError;
    return fError.empty();
}

} // namespace vxplay
