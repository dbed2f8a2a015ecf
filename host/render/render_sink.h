// Films what the engine draws: each block goes to the engine, its sound to the
// video, and every video frame whose time falls within the block gets the
// picture the block left on the screen. So each frame shows the latest block
// that started at or before the frame's time. The video's clock is the sound
// fed so far, so a script that skips part of a file keeps sound and pictures
// together.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/player/block_sink.h"
#include "host/render/render_progress.h"
#include "host/render/video_writer.h"
#include "platform/graphics/FlashGuard.h"

namespace vxplay {

// The real length of a file: its last block is padded with silence.
struct RenderTrack {
    int32 sampleRate = 0;
    int64 frames = 0;
};

class RenderSink final : public BlockSink {
public:
    // [feeder thread] Reads the picture to film as packed R, G, B triples;
    // "" once done, else why it cannot.
    using Grab = std::function<std::string(std::vector<uint8>* rgb, int32* width, int32* height)>;

    // [host thread] `engine`, `writer` (not open yet: the first picture
    // gives its size) and `progress` are not owned and must outlive the
    // sink. The k-th FileChanged starts tracks[k]. `failed` is called once,
    // on the feeder thread, when the video cannot be written; the sink then
    // passes blocks on unfilmed.
    // With `guarded`, every frame goes through a flash guard first.
    RenderSink(BlockSink& engine, std::vector<RenderTrack> tracks, VideoFormat format, VideoWriter& writer,
               Grab grab, RenderProgress& progress, std::function<void()> failed, bool guarded = true);

    int32 Filter(short* samples, int32 count) override;
    void FileChanged(const std::string& path) override;

    // [host thread, once feeding is over] Finishes the file. False with the
    // first failure met (here or while filming).
    bool Finish(std::string& error);
    // [host thread, once feeding is over] Seconds of video so far.
    double Seconds() const;

private:
    bool Film(const short* samples, int64 frames, int32 rate);
    void Fail(const std::string& error);

    BlockSink& fEngine;
    std::vector<RenderTrack> fTracks;
    VideoFormat fFormat;
    VideoWriter& fWriter;
    Grab fGrab;
    RenderProgress& fProgress;
    std::function<void()> fFailed;

    // Feeder thread only, then the host thread after feeding.
    int64 fTrack = -1;           // index into fTracks
    int64 fTrackFramesFed = 0;   // frames of the current track fed
    long double fEarlier = 0;    // seconds fed at rates before the current one
    int32 fSegmentRate = 0;      // the current rate
    int64 fSegmentFrames = 0;    // and the frames fed at it
    std::vector<short> fSound;   // the block's sound, before the engine sees it
    std::vector<uint8> fPicture; // the latest picture filmed
    std::vector<uint8> fFrame;   // and as the frame holds it, damped where it would flash
    bool fGuarded;
    FlashGuard fGuard;
    int32 fPictureWidth = 0, fPictureHeight = 0;
    bool fOpened = false;
    std::string fError; // the first failure
};

} // namespace vxplay
