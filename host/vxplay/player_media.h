// The session's parts for sound devices, capture and rendering: checked with
// the rest of the input, started in the session's order (sound before the
// window server), and finished after the feeding.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "host/audio/capture_source.h"
#include "host/player/capture_feeder.h"
#include "host/render/render_progress.h"
#include "host/render/render_sink.h"
#include "host/render/video_writer.h"

class Automation;

namespace vxplay {

struct PlayerSetup;
class SdlAudioOutput;

// [main thread, from PreparePlayer] Checks the media options against the
// rest and settles what they imply: a render goes as fast as the engine
// allows (and without a retrace clock unless one was asked for), a capture
// needs no file. False with one line naming the fault.
bool PrepareMedia(PlayerSetup* setup, std::string& error);

// The line for a --render-window title that names no window shown.
std::string MissingWindowLine(const std::string& title);

class MediaSession {
public:
    explicit MediaSession(const PlayerSetup& setup);
    ~MediaSession();
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

    // [host thread, before the window server starts] Opens the capture
    // device, or points `audio` at the output device asked for. False with
    // one line for the user.
    bool StartSound(SdlAudioOutput& audio, bool willPlaySound, std::string& error);

    // [host thread, once the engine exists] What the feeder feeds: the engine,
    // or, when rendering, the sink that films it. `stop` ends the feeding
    // when the video cannot be written.
    BlockSink& Sink(BlockSink& engine, Automation* automation, std::function<void()> stop);

    // [host thread] The feeder of captured sound, or null when not capturing.
    std::unique_ptr<CaptureFeeder> MakeCaptureFeeder(BlockSink& sink);

    // [host thread, after the feeding] Finishes the video and says what was
    // written. False with the reason when it could not be.
    bool Finish(std::string& error);
    // [any thread] Whether the video failed because the window it was to
    // film (--render-window) was not there for its first picture: the
    // title was wrong, bad input rather than a failed script.
    bool FilmedWindowMissing() const { return fWindowMissing.load(std::memory_order_acquire); }
    // [host thread, after the feeding] Drops the video unwritten (nothing
    // was filmed yet).
    void Discard();

private:
    const PlayerSetup& fSetup;
    std::unique_ptr<CaptureSource> fCapture;
    std::unique_ptr<VideoWriter> fWriter;
    std::unique_ptr<RenderProgress> fProgress;
    std::unique_ptr<RenderSink> fRender;
    std::atomic<bool> fWindowMissing{false};
};

} // namespace vxplay
