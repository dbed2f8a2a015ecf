#include "host/vxplay/player_media.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/actions/engine_window.h"
#include "host/actions/screen_picture.h"
#include "host/actions/script_runner.h"
#include "host/audio/sdl_audio_output.h"
#include "host/audio/sound_devices.h"
#include "host/player/player_window.h"
#include "host/render/partial_file.h"
#include "host/vxplay/player_setup.h"
#include "platform/automation/Automation.h"

namespace vxplay {

std::string MissingWindowLine(const std::string& title) {
    return "no window '" + title + "' is shown to film; --render-window takes a window's title (" +
           kEngineWindowTitle + ", FFT Configure, " + kPlayerWindowTitle + ") or screen";
}

namespace {

// How much sound a script plays, told before it runs so that the progress
// can show the whole: its `seconds` and `play` actions, file by file.
double ScriptedSeconds(const PlayerSetup& setup) {
    std::vector<ScriptBatch> batches =
        setup.builtInDemoScript ? std::vector{DemoScript(true)} : setup.scripts;
    size_t song = 0;
    double seconds = 0;
    for (const ScriptBatch& batch : batches) {
        for (const ScriptAction& action : batch.actions) {
            if (song >= setup.songs.size())
                return seconds;
            const Song& current = setup.songs[song];
            switch (action.spec->playback) {
            case VerbPlayback::kNone:
                break;
            case VerbPlayback::kSeconds:
                seconds += double(action.number);
                break;
            case VerbPlayback::kBlocks:
                seconds += double(action.number * setup.options.blockFrames) / current.sampleRate;
                break;
            case VerbPlayback::kNextSong:
                song++;
                break;
            }
        }
    }
    return seconds;
}

} // namespace

bool PrepareMedia(PlayerSetup* setup, std::string& error) {
    PlayerOptions& options = setup->options;
    MediaOptions& media = options.media;
    error = CheckMediaOptions(media, options.files.size(), options.demo, options.pacingGiven);
    if (!error.empty())
        return false;
    if (!media.Rendering())
        return true;
    if (!ChooseVideoTarget(media.renderPath, media.videoCodec, &setup->renderTarget, error))
        return false;
    // Before the probe below makes its file: a signal at any moment of a
    // render, this check included, leaves no unfinished file behind.
    StopRendersOnSignals();
    // A render fails late if its file cannot be written or its encoders do
    // not work here; find that out first, at the size the video will have.
    if (error = CheckVideoPath(media.renderPath); !error.empty())
        return false;
    VideoFormat trial;
    trial.path = media.renderPath;
    trial.target = setup->renderTarget;
    trial.width = media.FilmingEngine() ? media.renderWidth : options.screenWidth;
    trial.height = media.FilmingEngine() ? media.renderHeight : options.screenHeight;
    trial.fps = media.fps;
    if (!VideoWriter::Try(trial, error))
        return false;
    options.pacing = Pacing::Fast;
    if (!options.retraceGiven)
        options.retraceHz = 0;
    // The engine window full screen at the video's size, so that the engine
    // draws its picture at that resolution rather than being scaled.
    if (media.FilmingEngine()) {
        options.fullscreenWidth = media.renderWidth;
        options.fullscreenHeight = media.renderHeight;
    }
    return true;
}

MediaSession::MediaSession(const PlayerSetup& setup) : fSetup(setup) {}

MediaSession::~MediaSession() = default;

bool MediaSession::StartSound(SdlAudioOutput& audio, bool willPlaySound, std::string& error) {
    const MediaOptions& media = fSetup.options.media;
    if (media.capture) {
        fCapture = std::make_unique<CaptureSource>();
        if (!fCapture->Open(media.captureDevice, error))
            return false;
        std::fprintf(stderr, "vxplay: capturing '%s' at %d Hz\n", fCapture->DeviceName().c_str(),
                     int(fCapture->SampleRate()));
        return true;
    }
    // A device named is checked even when nothing will play through it (a
    // script without `seconds`): a wrong name is bad input either way.
    (void)willPlaySound;
    if (media.outputDevice.empty())
        return true;
    if (!audio.Initialise(error)) {
        error = "cannot play through '" + media.outputDevice + "': no sound devices here (" + error + ")";
        return false;
    }
    if (error = CheckOutputDevice(ListSoundDevices(), media.outputDevice); !error.empty())
        return false;
    audio.SetDevice(media.outputDevice);
    return true;
}

BlockSink& MediaSession::Sink(BlockSink& engine, Automation* automation, std::function<void()> stop) {
    const PlayerOptions& options = fSetup.options;
    if (!options.media.Rendering() || automation == nullptr)
        return engine;
    std::vector<RenderTrack> tracks;
    double total = 0;
    for (const Song& song : fSetup.songs) {
        tracks.push_back({song.sampleRate, song.frames});
        total += double(song.frames) / song.sampleRate;
    }
    VideoFormat format;
    format.path = options.media.renderPath;
    format.target = fSetup.renderTarget;
    format.fps = options.media.fps;
    format.sampleRate = tracks.empty() ? 44100 : tracks.front().sampleRate;
    if (fSetup.scripted)
        total = std::min(total, ScriptedSeconds(fSetup));
    fProgress = std::make_unique<RenderProgress>(std::ceil(total * format.fps) / format.fps,
                                                 isatty(STDERR_FILENO) != 0);
    fWriter = std::make_unique<VideoWriter>();
    std::string title = options.media.renderWindow;
    const int32 engineWidth = options.media.renderWidth, engineHeight = options.media.renderHeight;
    RenderSink::Grab grab = [this, automation, title, engineWidth, engineHeight,
                             filmed = false](std::vector<uint8>* rgb, int32* width, int32* height) mutable {
        if (title.empty()) {
            *width = engineWidth;
            *height = engineHeight;
            return ReadEnginePicture(*automation, engineWidth, engineHeight, rgb);
        }
        if (title == kRenderScreen)
            return ReadScreenPicture(*automation, rgb, width, height);
        // A script may open the window before the first block; not there by
        // then, the title names no window of the player's.
        if (!filmed && automation->FindWindow(title.c_str()) == nullptr) {
            fWindowMissing.store(true, std::memory_order_release);
            return MissingWindowLine(title);
        }
        filmed = true;
        return ReadWindowPicture(*automation, title, rgb, width, height);
    };
    fRender = std::make_unique<RenderSink>(engine, std::move(tracks), format, *fWriter, std::move(grab),
                                           *fProgress, std::move(stop), !options.allowFlashing);
    return *fRender;
}

std::unique_ptr<CaptureFeeder> MediaSession::MakeCaptureFeeder(BlockSink& sink) {
    if (!fCapture)
        return nullptr;
    return std::make_unique<CaptureFeeder>(sink, *fCapture, fSetup.options.blockFrames);
}

void MediaSession::Discard() {
    fRender.reset();
    fWriter.reset();
}

bool MediaSession::Finish(std::string& error) {
    if (!fRender)
        return true;
    bool written = fRender->Finish(error);
    fProgress->Finish(fRender->Seconds());
    if (written) {
        std::fprintf(stderr, "vxplay: wrote '%s': %.2f s at %d frames a second\n",
                     fSetup.options.media.renderPath.c_str(), fRender->Seconds(),
                     int(fSetup.options.media.fps));
    }
    fRender.reset();
    fWriter.reset();
    return written;
}

} // namespace vxplay
