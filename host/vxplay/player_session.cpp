// One run of the player, from a checked setup: start-up in an order that a
// failure can undo, the run itself (free play or scripts) and the orderly end.

#include <linux/close_range.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "host/actions/engine_window.h"
#include "host/actions/script_runner.h"
#include "host/audio/sdl_audio_output.h"
#include "host/audio/sound_devices.h"
#include "host/player/engine_instance.h"
#include "host/player/feeder.h"
#include "host/player/now_playing_overlay.h"
#include "host/player/player_window.h"
#include "host/player/song_list.h"
#include "host/vxplay/player.h"
#include "host/vxplay/player_media.h"
#include "host/vxplay/player_setup.h"
#include "host/vxplay/quit_deadline.h"
#include "platform/app/Application.h"
#include "platform/automation/Automation.h"
#include "platform/interface/Screen.h"
#include "platform/server/AppServer.h"

namespace vxplay {

namespace {

void Say(const std::string& line) {
    std::fprintf(stderr, "vxplay: %s\n", line.c_str());
}

PacingMode ModeOf(Pacing pacing) {
    switch (pacing) {
    case Pacing::Audio:
        return PacingMode::kAudio;
    case Pacing::NoAudio:
        return PacingMode::kNoAudio;
    case Pacing::Fast:
        return PacingMode::kFast;
    }
    return PacingMode::kAudio;
}

color_space SpaceOf(int32 depth) {
    switch (depth) {
    case 8:
        return B_CMAP8;
    case 15:
        return B_RGB15;
    case 16:
        return B_RGB16;
    default:
        return B_RGB32;
    }
}

// The application's loop, on a thread of its own: the main thread runs the
// session. Ctrl+Q in any window asks the application to quit, which ends the
// session as closing the player's window does.
class PlayerApplication final : public BApplication {
public:
    // `dropped` takes files dropped on any of the player's windows from
    // another program (a file manager), in the order they came.
    PlayerApplication(std::function<void()> quit,
                      std::function<void(const std::vector<std::string>&)> dropped)
        : BApplication("application/x-vnd.vortaxis-vxplay"), fQuit(std::move(quit)),
          fDropped(std::move(dropped)) {}

    // [application thread]
    void RefsReceived(BMessage* message) override {
        std::vector<std::string> paths;
        entry_ref ref;
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
            paths.push_back(ref.path);
        if (!paths.empty())
            fDropped(paths);
    }

    // [application thread]
    bool QuitRequested() override {
        fQuit();
        return false;
    }

    // [any thread] In full screen, shows what plays over the picture for a
    // few seconds. The application's thread sets the overlay, since that
    // must not be done with a window locked.
    void ShowNowPlaying(const std::string& name, const std::string& place) {
        BMessage message(kNowPlaying);
        message.AddString("name", name.c_str());
        message.AddString("place", place.c_str());
        PostMessage(&message);
    }

    // [application thread]
    void MessageReceived(BMessage* message) override {
        if (message->what != kNowPlaying) {
            BApplication::MessageReceived(message);
            return;
        }
        if (!app_server_has_display() || !EngineFullScreen())
            return;
        const char* name = nullptr;
        const char* place = nullptr;
        if (message->FindString("name", &name) != B_OK || message->FindString("place", &place) != B_OK)
            return;
        const BRect screen = BScreen().Frame();
        ScreenOverlay overlay =
            NowPlayingOverlay(name, place, int32(screen.Width()) + 1, int32(screen.Height()) + 1,
                              system_time() + kOverlaySeconds * 1000000);
        if (overlay.IsValid())
            app_server_set_overlay(std::move(overlay));
    }

private:
    static constexpr uint32 kNowPlaying = make_type_code('v', 'x', 'N', 'P');
    std::function<void()> fQuit;
    std::function<void(const std::vector<std::string>&)> fDropped;
};

status_t RunApplication(void*) {
    be_app->Run();
    return B_OK;
}

// Whether anything will be paced by the sound: free play, or `seconds`.
// Up and Down move the volume in tenths.
constexpr int32 kVolumeSteps = 10;

bool WillPlaySound(const PlayerSetup& setup) {
    if (setup.options.pacing != Pacing::Audio)
        return false;
    if (!setup.scripted || setup.builtInDemoScript)
        return true;
    for (const ScriptBatch& batch : setup.scripts)
        for (const ScriptAction& action : batch.actions)
            if (action.spec->playback == VerbPlayback::kSeconds)
                return true;
    return false;
}

class PlayerSession {
public:
    explicit PlayerSession(PlayerSetup& setup) : fSetup(setup), fMedia(setup) {}

    // [main thread, after Run] The files to start again with; empty for none.
    std::vector<std::string> RestartWith() {
        std::lock_guard lock(fRestartLock);
        return fRestartWith;
    }
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    int Run() {
        std::string error;
        if (!Start(error)) {
            Say(error);
            QuitDeadline deadline(kExitBadInput);
            Finish();
            return kExitBadInput;
        }
        int status = Play();
        if (fPlayback != nullptr)
            fPlayback->Stop();
        if (status == kExitBadInput)
            fMedia.Discard();
        else if (!fMedia.Finish(error)) {
            Say(error);
            status = fMedia.FilmedWindowMissing() ? kExitBadInput : kExitScriptFailed;
        }
        {
            QuitDeadline deadline(status);
            Finish();
        }
        Report(status);
        return status;
    }

private:
    bool Start(std::string& error);
    int Play();
    bool PrepareFilming();
    void PlayDropped(const std::vector<std::string>& paths);
    int RunScripts();
    void Finish();
    void Report(int status);

    PlayerSetup& fSetup;
    SdlAudioOutput fAudio;
    SteadyPacerClock fClock;
    std::unique_ptr<Automation> fAutomation;
    std::unique_ptr<EngineInstance> fEngine;
    std::unique_ptr<Feeder> fFeeder;
    MediaSession fMedia; // capture and render
    std::unique_ptr<CaptureFeeder> fCaptureFeeder;
    Playback* fPlayback = nullptr;   // whichever of the two feeds
    PlayerWindow* fWindow = nullptr; // refuses to quit on its own; Finish quits it
    bool fAppMade = false;
    PlayerApplication* fApplication = nullptr; // be_app
    thread_id fAppThread = -1;
    bool fDemoHeadless = false;
    LagStats fLag; // taken as the feeder goes
    // The player's window was closed (q, its close box): what a setup could
    // not finish after that was cut short by the user, not a fault.
    std::atomic<bool> fClosedByUser{false};
    // Files to start again with, dropped while the capture or the demo that
    // was chosen for the user played.
    std::mutex fRestartLock;
    std::vector<std::string> fRestartWith;
    // The player window's thread alone changes these.
    int32 fVolume = kVolumeSteps;
    bool fMuted = false;
};

bool PlayerSession::Start(std::string& error) {
    const PlayerOptions& options = fSetup.options;
    // SDL audio before the window server starts: SDL's own start-up is not
    // thread safe, and once the server runs, its thread calls SDL (the sdl
    // backend) at any time.
    if (!fMedia.StartSound(fAudio, WillPlaySound(fSetup), error))
        return false;
    std::string ignored;
    if (WillPlaySound(fSetup) && !options.media.capture)
        fAudio.Initialise(ignored); // without a device the pacer says so once

    server_config config = server_config_from_environment();
    config.width = options.screenWidth;
    config.height = options.screenHeight;
    config.space = SpaceOf(options.screenDepth);
    config.fullScreenWidth = options.fullscreenWidth;
    config.fullScreenHeight = options.fullscreenHeight;
    config.retraceRate = float(options.retraceHz);
    // A display smaller than the default screen gets a screen of its size,
    // rather than a picture shrunk to fit.
    config.fitDisplay = !options.screenGiven;
    config.allowFlashing = options.allowFlashing;
    if (options.allowFlashing)
        Say("the flash guard is off: pictures may flash more than three times a second, which can trigger "
            "seizures in people with photosensitive epilepsy");
    if (options.headless)
        config.backend = "headless";
    else if (options.desktop)
        config.backend = "sdl-desktop";
    if (app_server_configure(config) != B_OK) {
        error = "cannot set up a " + std::to_string(options.screenWidth) + "x" +
                std::to_string(options.screenHeight) + "x" + std::to_string(options.screenDepth) + " screen";
        return false;
    }

    fApplication = new PlayerApplication(
        [this] {
            if (fPlayback != nullptr)
                fPlayback->Stop();
        },
        [this](const std::vector<std::string>& paths) { PlayDropped(paths); });
    fAppMade = true;
    if (fSetup.scripted || !fSetup.setup.actions.empty() || options.media.Rendering())
        fAutomation = std::make_unique<Automation>();

    fEngine = EngineInstance::Make(fSetup.engine->Descriptor(), error);
    if (fEngine == nullptr) {
        error = fSetup.engine->Path() + ": " + error;
        return false;
    }
    BlockSink& sink = fMedia.Sink(*fEngine, fAutomation.get(), [this] { fPlayback->Stop(); });
    fCaptureFeeder = fMedia.MakeCaptureFeeder(sink);
    if (fCaptureFeeder) {
        fPlayback = fCaptureFeeder.get();
    } else {
        AudioOutput* output = fSetup.options.pacing == Pacing::Audio ? &fAudio : nullptr;
        fFeeder = std::make_unique<Feeder>(sink, fSetup.songs, options.blockFrames, ModeOf(options.pacing),
                                           fClock, output);
        fPlayback = fFeeder.get();
    }
    // Its loop reaches the feeding, so it starts once that exists.
    fAppThread = spawn_thread(&RunApplication, "vxplay application", B_NORMAL_PRIORITY, nullptr);
    if (fAppThread < 0 || resume_thread(fAppThread) != B_OK) {
        fAppThread = -1;
        error = "cannot start the application's thread";
        return false;
    }

    PlayerWindow::Actions actions;
    actions.setPaused = [this](bool paused) { fPlayback->SetPaused(paused); };
    actions.next = [this] { fPlayback->SkipSong(); };
    actions.previous = [this] { fPlayback->PreviousSong(); };
    actions.seek = [this](int32 seconds) { fPlayback->Seek(seconds); };
    actions.volume = [this](int32 steps) {
        fVolume = std::clamp(fVolume + steps, 0, kVolumeSteps);
        fMuted = false;
        fAudio.SetVolume(float(fVolume) / kVolumeSteps);
    };
    actions.mute = [this] {
        fMuted = !fMuted;
        fAudio.SetVolume(fMuted ? 0 : float(fVolume) / kVolumeSteps);
    };
    actions.leaveFullScreen = [] { SetEngineFullScreen(false); };
    actions.nowPlaying = [this](const std::string& name, const std::string& place) {
        fApplication->ShowNowPlaying(name, place);
    };
    actions.visuals = [this] { fEngine->Configure(); };
    actions.closed = [this] {
        fClosedByUser.store(true);
        fPlayback->Stop();
    };
    actions.songStarted = [](const std::string& name) { app_server_set_display_title(name + " - Vortaxis"); };
    fWindow = new PlayerWindow(BScreen().Frame(), std::move(actions), !fSetup.scripted);
    PlayerWindow* window = fWindow;
    fWindow->TakeOtherWindowsKeys(true);
    fWindow->Show();
    if (fCaptureFeeder) {
        window->ShowSong(fCaptureFeeder->DeviceName());
        return fCaptureFeeder->Start(error);
    }
    fFeeder->SetSongListener([window](const NowPlaying& now) { window->ShowSong(now); });
    return fFeeder->Start(error);
}

int PlayerSession::Play() {
    if (!fSetup.setup.actions.empty()) {
        ScriptRunner runner(*fAutomation, *fPlayback, [this] { fEngine->Configure(); });
        ScriptOutcome outcome = runner.Run(fSetup.setup.actions, fSetup.setup.source);
        if (outcome.end == ScriptOutcome::kFailed && fClosedByUser.load())
            return kExitOk;
        if (outcome.end == ScriptOutcome::kFailed) {
            Say(outcome.message);
            return kExitScriptFailed;
        }
    }
    if (!PrepareFilming())
        return kExitBadInput;
    if (fSetup.scripted)
        return RunScripts();
    if (!app_server_has_display() && !fSetup.options.headless && !fSetup.options.media.Rendering())
        Say("no display here, so this plays without a picture; to see one, write a video (--render OUT.mp4) "
            "or take pictures with a script (--do 'seconds 5; screenshot shot.png')");
    FeedResult result = fPlayback->PlayAll();
    if (result.end == FeedEnd::kEngineQuit)
        Say("the engine window was closed; stopping");
    if (result.end == FeedEnd::kRefused) {
        Say(result.message);
        return kExitFailed;
    }
    return kExitOk;
}

// [application thread] Files dropped on one of the player's windows replace
// what plays, in their order; each that cannot be played is named in one line.
void PlayerSession::PlayDropped(const std::vector<std::string>& paths) {
    const bool restart = fSetup.chosenForMenu;
    if (!restart && (fFeeder == nullptr || fSetup.scripted)) {
        Say(std::string("files dropped here are not played: ") +
            (fCaptureFeeder ? "this shows what the sound server plays" : "a script plays") +
            "; to play files, start vxplay with them");
        return;
    }
    std::vector<std::string> lines;
    std::vector<Song> songs = CollectDroppedSongs(paths, lines);
    for (const std::string& line : lines)
        Say(line);
    if (songs.empty())
        return;
    Say("playing the dropped '" + songs.front().path + "'" +
        (songs.size() > 1 ? " and " + std::to_string(songs.size() - 1) + " more" : std::string()));
    if (!restart) {
        fFeeder->ReplaceSongs(std::move(songs));
        return;
    }
    // What was chosen for the user (the capture, the demo) ends, and the
    // player starts afresh with the files, as if started with them.
    {
        std::lock_guard lock(fRestartLock);
        if (!fRestartWith.empty())
            return;
        for (const Song& song : songs)
            fRestartWith.push_back(song.path);
    }
    fPlayback->Stop();
}

// After the setup, before the first block: the engine window goes full
// screen for a video of its picture; the window a video films must be there
// (a script may still open it, so it is looked for only in free play).
bool PlayerSession::PrepareFilming() {
    const MediaOptions& media = fSetup.options.media;
    if (!media.Rendering() || fAutomation == nullptr)
        return true;
    if (media.FilmingEngine() && SetEngineFullScreen(true))
        fAutomation->WaitForIdle();
    if (fSetup.scripted || media.FilmingEngine() || media.renderWindow == kRenderScreen)
        return true;
    if (fAutomation->WaitForIdle() != B_OK || fAutomation->FindWindow(media.renderWindow.c_str()) != nullptr)
        return true;
    Say(MissingWindowLine(media.renderWindow));
    return false;
}

int PlayerSession::RunScripts() {
    std::vector<ScriptBatch> batches = fSetup.scripts;
    if (fSetup.builtInDemoScript) {
        fDemoHeadless = !app_server_has_display() && !fSetup.options.media.Rendering();
        batches = {DemoScript(!fDemoHeadless)};
    }
    ScriptRunner runner(*fAutomation, *fPlayback, [this] { fEngine->Configure(); });
    for (const ScriptBatch& batch : batches) {
        ScriptOutcome outcome = runner.Run(batch.actions, batch.source);
        switch (outcome.end) {
        case ScriptOutcome::kFinished:
            continue;
        case ScriptOutcome::kFailed:
            Say(outcome.message);
            return kExitScriptFailed;
        case ScriptOutcome::kEngineClosed:
            Say("the engine window was closed; stopping");
            return kExitOk;
        case ScriptOutcome::kQuit:
        case ScriptOutcome::kStopped:
            return kExitOk;
        }
    }
    return kExitOk;
}

void PlayerSession::Finish() {
    // Feeding ends first, so that nothing calls the engine while it goes.
    if (fPlayback != nullptr)
        fPlayback->Stop();
    // The application's loop reaches the feeding (Ctrl+Q); it ends before the
    // feeding goes.
    if (fAppThread >= 0) {
        be_app->Quit();
        status_t ignored;
        wait_for_thread(fAppThread, &ignored);
        fAppThread = -1;
    }
    if (fWindow != nullptr)
        fWindow->TakeOtherWindowsKeys(false);
    if (fWindow != nullptr && BLooper::LockLooper(fWindow))
        fWindow->Quit();
    fWindow = nullptr;
    if (fPlayback != nullptr)
        fLag = fPlayback->Lag();
    fPlayback = nullptr;
    fFeeder.reset();
    fCaptureFeeder.reset();
    if (fEngine)
        fEngine->Destroy();
    fEngine.reset();
    if (fAppMade) {
        app_server_quit_all_windows();
        fAutomation.reset();
        delete be_app;
        app_server_stop();
    }
}

void PlayerSession::Report(int status) {
    if (fSetup.options.reportLag) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "the pictures lagged the sound by %.1f ms on average and %.1f ms at most over %lld "
                      "blocks (%lld skipped)",
                      fLag.AverageMs(), fLag.maxMs, static_cast<long long>(fLag.blocks),
                      static_cast<long long>(fLag.skipped));
        Say(line);
    }
    if (fDemoHeadless && status == kExitOk) {
        std::string names;
        for (const std::string& picture : DemoPictures())
            names += (names.empty() ? "" : ", ") + picture;
        std::error_code ignored;
        Say("no display here, so the demo wrote its pictures into " +
            std::filesystem::current_path(ignored).string() + ": " + names);
    }
}

} // namespace

int RunPlayer(int argc, char** argv) {
    PlayerSetup setup;
    std::string error;
    switch (PreparePlayer(argc, argv, &setup, error)) {
    case SetupResult::kHelp:
        std::fputs(PlayerUsage().c_str(), stdout);
        return kExitOk;
    case SetupResult::kVersion:
        std::printf("%s\n", PlayerVersion().c_str());
        return kExitOk;
    case SetupResult::kListDevices:
        return PrintSoundDevices();
    case SetupResult::kBadInput:
        Say(error);
        return kExitBadInput;
    case SetupResult::kReady:
        break;
    }
    PlayerSession session(setup);
    const int status = session.Run();
    const std::vector<std::string> files = session.RestartWith();
    if (status != kExitOk || files.empty())
        return status;
    // Started afresh as a new image, with the same options and the files:
    // nothing of this run (threads, the engine, the display) carries over.
    std::vector<char*> args(argv, argv + argc);
    for (const std::string& file : files)
        args.push_back(const_cast<char*>(file.c_str()));
    args.push_back(nullptr);
    std::fflush(nullptr);
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execv("/proc/self/exe", args.data());
    Say(std::string("cannot start again with the dropped files: ") + std::strerror(errno));
    return kExitFailed;
}

} // namespace vxplay
