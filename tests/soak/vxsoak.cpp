// vxsoak: the engine under a long random session. One thread feeds blocks of
// random sizes; two others act through automation as users would: chains,
// the split, full screen, windows moved over the engine window, settings,
// about boxes, the panel closed and opened; songs change; the plug-in image
// answers 0, B_TIMED_OUT and -1 at random; the session quits at a random
// moment. A watchdog ends the run, printing every thread's state, when
// progress stops. The figures at the end must show every instance destroyed
// exactly once and no failure.
//   vxsoak --engine IMAGE [--seconds N] [--seed N]

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/actions/script_runner.h"
#include "host/player/engine_image.h"
#include "host/player/engine_instance.h"
#include "host/player/playback.h"
#include "host/script/script.h"
#include "platform/app/Application.h"
#include "platform/automation/Automation.h"
#include "platform/interface/Screen.h"
#include "platform/interface/Window.h"
#include "platform/server/AppServer.h"
#include "tests/soak/soak_ledger.h"
#include "tests/soak/soak_threads.h"

namespace {

using soak::NowMicroseconds;

struct Options {
    double seconds = 600;
    uint32_t seed = 0;
    std::string engine;
};

// The units use no playback actions: blocks come from Soak::Feed().
class NoPlayback final : public vxplay::Playback {
public:
    vxplay::FeedResult PlayAll() override { return Refused(); }
    vxplay::FeedResult PlayBlocks(int64) override { return Refused(); }
    vxplay::FeedResult PlaySeconds(int64) override { return Refused(); }
    vxplay::FeedResult NextSong() override { return Refused(); }
    void SetPaused(bool) override {}
    void SkipSong() override {}
    void Stop() override {}
    vxplay::LagStats Lag() const override { return {}; }

private:
    static vxplay::FeedResult Refused() {
        return {vxplay::FeedEnd::kRefused, "the soak feeds blocks itself"};
    }
};

// The figures the soak's own threads keep.
struct Figures {
    std::atomic<int64_t> blocksHanded{0}, songs{0};
    std::atomic<int64_t> unitsDone{0}, unitsRefused{0};
    std::atomic<int64_t> soakAdds{0}, bivaneAdds{0}, removes{0}, splits{0}, fullScreens{0}, moves{0};
    std::atomic<int64_t> aboutBoxes{0}, settingsApplied{0}, panelReopened{0};
};

class Soak {
public:
    explicit Soak(const Options& options) : fOptions(options) {}
    int Run();

private:
    void Feed();
    void Act(int worker);
    void Watch();
    bool EngineCoversTheScreen();
    std::string Unit(int worker, std::mt19937& random, std::atomic<int64_t>** counter);
    void Fail(const std::string& what) {
        std::lock_guard guard(fFailureLock);
        fFailures.push_back(what);
        fprintf(stderr, "soak: FAILURE %s\n", what.c_str());
    }

    const Options& fOptions;
    Figures fFigures;
    soak::ThreadStates fStates;
    std::unique_ptr<vxplay::EngineInstance> fEngine;
    std::unique_ptr<Automation> fAutomation;
    std::atomic<bool> fQuitting{false}, fStopActing{false}, fDone{false}, fPanelBuried{false};
    // Automation threads take turns by whole units, so that one's drag never
    // meets the other's click; the feeder and the engine's threads run on.
    std::mutex fInterface;
    std::mutex fFailureLock;
    std::vector<std::string> fFailures;
    std::map<std::string, int64_t> fRefusals; // why units were refused, for the report
    std::atomic<int64_t> fQuitStarted{0};
};

void Soak::Feed() {
    const int slot = fStates.Register("feeder");
    std::mt19937 random(fOptions.seed);
    std::vector<short> block;
    int64_t number = 0;
    char path[64];
    while (!fQuitting.load()) {
        const int32_t frames = 1 << std::uniform_int_distribution<int>(4, 13)(random);
        block.resize(size_t(frames) * 2);
        for (short& sample : block)
            sample = short(random());
        number++;
        block[0] = short(uint16_t(number));
        block[1] = short(uint16_t(number >> 16));
        // A new song now and then, on this thread as the player does it.
        if (number % 400 == 0) {
            snprintf(path, sizeof(path), "song-%lld.flac", (long long)(number / 400));
            fStates.Set(slot, std::string("file_changed ") + path);
            fEngine->FileChanged(path);
            fFigures.songs++;
        }
        fStates.Set(slot,
                    "filter, block " + std::to_string(number) + " of " + std::to_string(frames) + " frames");
        const int32_t answer = fEngine->Filter(block.data(), int32_t(block.size()));
        fFigures.blocksHanded++;
        if (answer != 0) {
            if (!fQuitting.load())
                Fail("filter answered " + std::to_string(answer) + " before the quit; the users were at:\n" +
                     fStates.Describe());
            break;
        }
    }
    fStates.Set(slot, "done");
}

// One unit of user actions as script text, and the figure it counts into.
std::string Soak::Unit(int worker, std::mt19937& random, std::atomic<int64_t>** counter) {
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // A user who finds the panel closed opens it, and one who finds the
    // engine full screen over it (a unit that left it so) leaves full screen.
    std::string panel = fAutomation->FindWindow(vxplay::kPanelWindowTitle) == nullptr
                            ? "configure\n"
                            : "front FFT Configure\n";
    if (worker == 0 && EngineCoversTheScreen())
        panel = "key f\n" + panel;
    // One whose panel lies wholly under the engine window moves that away.
    if (worker == 0 && fPanelBuried.exchange(false)) {
        *counter = &fFigures.moves;
        return "move FFT Window " + std::to_string(pick(0, 380)) + " " + std::to_string(pick(30, 280)) + "\n";
    }
    if (worker == 0) {
        switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2:
            *counter = &fFigures.soakAdds;
            return panel + "tab Dependant\nscreen " + std::to_string(pick(1, 64)) + "\nadd Soak\n";
        case 3:
            *counter = &fFigures.soakAdds;
            return panel + "tab Independant\nadd Soak\n";
        case 4:
        case 5:
            *counter = &fFigures.removes;
            if (pick(0, 3) == 0)
                return panel + "tab Independant\nremove 0\n";
            return panel + "tab Dependant\nscreen " + std::to_string(pick(1, 64)) + "\nremove 0\n";
        case 6:
            // The box is closed in the same unit: see Run() on quitting.
            *counter = &fFigures.aboutBoxes;
            return panel + "tab Dependant\nselect available " + std::to_string(pick(0, 1)) +
                   "\nclick About...\n"
                   "click OK\n";
        case 7:
            *counter = &fFigures.settingsApplied;
            return panel +
                   "tab Dependant\nscreen 1\nadd Bivane\nselect active 0\nclick Configure...\n"
                   "set \"File Change\" " +
                   std::to_string(pick(0, 20)) + "\nset Time " + std::to_string(pick(0, 20)) +
                   "\nclick Apply\n";
        case 8:
            *counter = &fFigures.bivaneAdds;
            return panel + "tab Dependant\nscreen " + std::to_string(pick(1, 16)) + "\nadd Bivane\n";
        default:
            *counter = &fFigures.panelReopened;
            // In front first: the engine window may lie over it at the same place.
            return panel + "close FFT Configure\nconfigure\n";
        }
    }
    switch (pick(0, 5)) {
    case 0:
    case 1:
        *counter = &fFigures.splits;
        return "key " + std::to_string(pick(1, 4)) + "\n";
    case 2:
        *counter = &fFigures.fullScreens;
        return "key f\nwait " + std::to_string(pick(0, 200)) + "\nkey f\n";
    case 3:
    case 4:
        *counter = &fFigures.moves;
        return "move FFT Configure " + std::to_string(pick(0, 700)) + " " + std::to_string(pick(0, 500)) +
               "\n";
    default:
        *counter = &fFigures.moves;
        return "front FFT Window\n";
    }
}

bool Soak::EngineCoversTheScreen() {
    BWindow* engine = fAutomation->FindWindow(vxplay::kEngineWindowTitle);
    if (!engine || !BLooper::LockLooper(engine))
        return false;
    const BRect frame = engine->Frame();
    engine->Unlock();
    const BRect screen = BScreen().Frame();
    return frame.left <= screen.left && frame.top <= screen.top && frame.right >= screen.right &&
           frame.bottom >= screen.bottom;
}

void Soak::Act(int worker) {
    const int slot = fStates.Register(worker == 0 ? "panel user" : "window user");
    std::mt19937 random(fOptions.seed * 7919u + uint32_t(worker));
    Automation& automation = *fAutomation;
    NoPlayback noPlayback;
    vxplay::ScriptRunner runner(automation, noPlayback, [this] { fEngine->Configure(); });
    while (!fStopActing.load()) {
        std::atomic<int64_t>* counter = nullptr;
        const std::string text = Unit(worker, random, &counter);
        std::vector<ScriptAction> actions;
        std::string error;
        if (!ParseScript(text, '\n', &actions, error)) {
            Fail("a unit of the soak does not parse: " + error);
            break;
        }
        std::unique_lock turn(fInterface);
        if (fStopActing.load())
            break;
        fStates.Set(slot, text.substr(0, text.size() - 1));
        const vxplay::ScriptOutcome outcome = runner.Run(actions, "soak");
        turn.unlock();
        if (outcome.end == vxplay::ScriptOutcome::kFinished) {
            fFigures.unitsDone++;
            (*counter)++;
        } else if (outcome.message.find("timed out") != std::string::npos ||
                   outcome.message.find("did not settle") != std::string::npos) {
            // A window that never settles is a hang seen from outside.
            Fail(outcome.message);
        } else {
            // Another unit changed what this one expected (a row it meant to
            // select is gone): refused, as it would be for a user.
            fFigures.unitsRefused++;
            if (outcome.message.find("bringing 'FFT Configure' to the front") != std::string::npos)
                fPanelBuried = true;
            std::lock_guard guard(fFailureLock);
            fRefusals[outcome.message.substr(outcome.message.find('('))]++;
        }
        fStates.Set(slot, "between units");
    }
    fStates.Set(slot, "done");
}

void Soak::Watch() {
    const int slot = fStates.Register("watchdog");
    fStates.Set(slot, "watching");
    int64_t lastBlocks = -1, lastUnits = -1;
    int64_t blocksMoved = NowMicroseconds(), unitsMoved = NowMicroseconds();
    while (!fDone.load()) {
        usleep(200000);
        const int64_t now = NowMicroseconds();
        const int64_t blocks = fFigures.blocksHanded.load();
        const int64_t units = fFigures.unitsDone.load() + fFigures.unitsRefused.load();
        if (blocks != lastBlocks)
            lastBlocks = blocks, blocksMoved = now;
        if (units != lastUnits)
            lastUnits = units, unitsMoved = now;
        std::string stall;
        const int64_t quitStarted = fQuitStarted.load();
        if (quitStarted != 0 && now - quitStarted > 60000000)
            stall = "the quit has not ended after 60 s";
        else if (quitStarted == 0 && now - blocksMoved > 30000000)
            stall = "no block was handed over for 30 s";
        else if (quitStarted == 0 && now - unitsMoved > 120000000)
            stall = "no user action ended for 120 s";
        if (stall.empty())
            continue;
        fprintf(stderr, "soak: FAILURE %s; every thread:\n%s", stall.c_str(), fStates.Describe().c_str());
        fprintf(stderr, "soak: failures: 1 (the run was stopped)\n");
        fflush(stderr);
        _exit(1);
    }
}

int Soak::Run() {
    server_config config = server_config_from_environment();
    config.backend = "headless";
    config.retraceRate = 0; // as fast as the engine takes blocks
    if (app_server_configure(config) != B_OK) {
        fprintf(stderr, "vxsoak: cannot set up the screen\n");
        return 2;
    }
    new BApplication("application/x-vnd.vortaxis-soak");
    fAutomation = std::make_unique<Automation>();
    std::string error;
    std::unique_ptr<vxplay::EngineImage> image = vxplay::EngineImage::Load(fOptions.engine, error);
    if (!image) {
        fprintf(stderr, "vxsoak: %s\n", error.c_str());
        return 2;
    }
    fEngine = vxplay::EngineInstance::Make(image->Descriptor(), error);
    if (!fEngine) {
        fprintf(stderr, "vxsoak: %s\n", error.c_str());
        return 2;
    }
    fEngine->Configure();

    const int64_t start = NowMicroseconds();
    std::mt19937 random(fOptions.seed ^ 0x5eed);
    // At a random moment of the run's last tenth, whatever the users are at.
    const double quitAt = fOptions.seconds * std::uniform_real_distribution<double>(0.9, 1.0)(random);
    std::thread watchdog([this] { Watch(); });
    std::thread feeder([this] { Feed(); });
    std::thread panelUser([this] { Act(0); });
    std::thread windowUser([this] { Act(1); });

    while (double(NowMicroseconds() - start) / 1e6 < quitAt && !fQuitting.load())
        usleep(50000);

    // The quit. It waits for the unit in progress: until a quit ends the about
    // boxes a panel waits in, quitting with one open would never end; each
    // unit that opens one closes it again.
    fQuitStarted = NowMicroseconds();
    std::unique_lock turn(fInterface);
    fStopActing = true;
    fQuitting = true;
    feeder.join();
    fEngine->Destroy();
    turn.unlock();
    panelUser.join();
    windowUser.join();
    fEngine.reset();
    app_server_quit_all_windows();
    fAutomation.reset();
    delete be_app;
    app_server_stop();
    fDone = true;
    watchdog.join();

    const SoakLedger& ledger = *soak_ledger();
    if (ledger.destroyedTwice.load() != 0)
        Fail(std::to_string(ledger.destroyedTwice.load()) + " instances were destroyed twice");
    if (ledger.calledAfterDestroy.load() != 0)
        Fail(std::to_string(ledger.calledAfterDestroy.load()) + " calls reached destroyed instances");
    if (ledger.instantiated.load() != ledger.destroyed.load())
        Fail(std::to_string(ledger.instantiated.load() - ledger.destroyed.load()) +
             " instances were never destroyed");

    const Figures& f = fFigures;
    printf("soak: %.0f s planned, quit at %.1f s, seed %u\n", fOptions.seconds, quitAt, fOptions.seed);
    printf("blocks handed over: %lld (seen by a plug-in: %lld; the rest dropped while the engine was busy "
           "or drawn with no subscriber)\n",
           (long long)f.blocksHanded.load(), (long long)ledger.blocksSeen.load());
    printf("frames drawn: %lld direct, %lld window_filter; songs changed: %lld\n",
           (long long)ledger.directCalls.load(), (long long)ledger.windowCalls.load(),
           (long long)f.songs.load());
    printf("subscribers: %lld added (soak image), %lld destroyed, %lld destroyed twice, %lld calls after "
           "destroy; panel adds %lld soak + %lld bivane, removes %lld, removals after -1 %lld\n",
           (long long)ledger.instantiated.load(), (long long)ledger.destroyed.load(),
           (long long)ledger.destroyedTwice.load(), (long long)ledger.calledAfterDestroy.load(),
           (long long)f.soakAdds.load(), (long long)f.bivaneAdds.load(), (long long)f.removes.load(),
           (long long)ledger.answeredFailure.load());
    printf("faults injected: %lld B_TIMED_OUT, %lld -1\n", (long long)ledger.answeredTimedOut.load(),
           (long long)ledger.answeredFailure.load());
    printf("user actions: %lld units done, %lld refused; splits %lld, full screen and back %lld, moves and "
           "fronts %lld, about boxes %lld, settings applied %lld, panel reopened %lld\n",
           (long long)f.unitsDone.load(), (long long)f.unitsRefused.load(), (long long)f.splits.load(),
           (long long)f.fullScreens.load(), (long long)f.moves.load(), (long long)f.aboutBoxes.load(),
           (long long)f.settingsApplied.load(), (long long)f.panelReopened.load());
    std::vector<std::pair<int64_t, std::string>> refusals;
    for (const auto& [reason, count] : fRefusals)
        refusals.push_back({count, reason});
    std::sort(refusals.rbegin(), refusals.rend());
    for (size_t i = 0; i < refusals.size() && i < 6; i++)
        printf("  refused %lld times: %s\n", (long long)refusals[i].first, refusals[i].second.c_str());
    printf("failures: %zu\n", fFailures.size());
    for (const std::string& failure : fFailures)
        printf("  %s\n", failure.c_str());
    return fFailures.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    options.seed = uint32_t(NowMicroseconds());
    // Every option takes a value.
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--engine" && value) {
            options.engine = value;
        } else if (arg == "--seconds" && value && atof(value) > 0) {
            options.seconds = atof(value);
        } else if (arg == "--seed" && value) {
            options.seed = uint32_t(strtoul(value, nullptr, 10));
        } else {
            fprintf(stderr, "usage: vxsoak --engine IMAGE [--seconds N] [--seed N]\n");
            return 2;
        }
    }
    if (options.engine.empty()) {
        fprintf(stderr, "usage: vxsoak --engine IMAGE [--seconds N] [--seed N]\n");
        return 2;
    }
    return Soak(options).Run();
}
