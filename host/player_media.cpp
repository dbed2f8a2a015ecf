#include "host/player_media.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "host/player_setup.h"
#include "host/screen_picture.h"
#include "host/sdl_audio_output.h"
#include "host/sound_devices.h"

namespace vxplay {

namespace {

// A render fails late if its file cannot be written; find that out first.
std::string CheckWritable(const std::string& path) {
    std::string part = path + ".part";
    bool existed = access(part.c_str(), F_OK) == 0;
    std::ofstream probe(part, std::ios::app);
    if (!probe)
        return "cannot write '" + path + "' (tried '" + part + "')";
    probe.close();
    if (!existed)
        unlink(part.c_str());
    return "";
}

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
            if (action.verb == "seconds")
                seconds += double(action.number);
            else if (action.verb == "play")
                seconds += double(action.number * setup.options.blockFrames) / current.sampleRate;
            else if (action.verb == "song")
                song++;
        }
    }
    return seconds;
}

} // namespace

bool PrepareMedia(PlayerSetup* setup, std::string* error) {
    PlayerOptions& options = setup->options;
    MediaOptions& media = options.media;
    *error = check_media_options(media, options.files.size(), options.demo, options.pacingGiven);
    if (!error->empty())
        return false;
    if (!media.Rendering())
        return true;
    if (!ChooseVideoTarget(media.renderPath, media.videoCodec, &setup->renderTarget, error))
        return false;
    if (*error = CheckWritable(media.renderPath); !error->empty())
        return false;
    options.pacing = Pacing::Fast;
    if (!options.retraceGiven)
        options.retraceHz = 0;
    return true;
}

MediaSession::MediaSession(const PlayerSetup& setup) : fSetup(setup) {}

MediaSession::~MediaSession() = default;

bool MediaSession::StartSound(SdlAudioOutput& audio, bool willPlaySound, std::string* error) {
    const MediaOptions& media = fSetup.options.media;
    if (media.capture) {
        fCapture = std::make_unique<CaptureSource>();
        if (!fCapture->Open(media.captureDevice, *error))
            return false;
        std::fprintf(stderr, "vxplay: capturing '%s' at %d Hz\n", fCapture->DeviceName().c_str(),
                     int(fCapture->SampleRate()));
        return true;
    }
    if (media.outputDevice.empty() || !willPlaySound)
        return true;
    if (!audio.Initialise(*error)) {
        *error = "cannot play through '" + media.outputDevice + "': no sound devices here (" + *error + ")";
        return false;
    }
    if (*error = CheckOutputDevice(ListSoundDevices(), media.outputDevice); !error->empty())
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
    RenderSink::Grab grab = [automation, title](std::vector<uint8>* rgb, int32* width, int32* height) {
        return title.empty() ? ReadScreenPicture(*automation, rgb, width, height)
                             : ReadWindowPicture(*automation, title, rgb, width, height);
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

bool MediaSession::Finish(std::string* error) {
    if (!fRender)
        return true;
    bool written = fRender->Finish(*error);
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
