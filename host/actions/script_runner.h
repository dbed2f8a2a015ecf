// Runs a player script: each action through automation, as a person would
// use the windows, or through the feeder for playback, waiting for idle
// before the next. The first action that cannot be carried out ends the run
// with a message naming its line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/player/playback.h"
#include "host/script/script.h"

class Automation;
class BView;
class BWindow;

namespace vxplay {

// The system's own window titles that actions look for.
inline constexpr const char* kEngineWindowTitle = "FFT Window";
inline constexpr const char* kPanelWindowTitle = "FFT Configure";

// How long an action waits for a window's lock before it gives up on it.
inline constexpr bigtime_t kWindowLockWait = 10000000;

struct ScriptOutcome {
    enum End {
        kFinished,     // every action was carried out
        kQuit,         // a `quit` action ended it
        kEngineClosed, // filter answered -1: the engine window was closed
        kStopped,      // the player was closed meanwhile
        kFailed,       // an action could not be carried out (see message)
    } end = kFinished;
    std::string message;
};

class ScriptRunner {
public:
    // [host thread] `automation` and `feeder` must outlive the runner.
    // `configure` calls the engine's configure.
    ScriptRunner(Automation& automation, Playback& feeder, std::function<void()> configure);

    // [host thread, holding no window lock] Runs the actions in order.
    // `source` names them in messages ("script 'demo.txt'", "--do"; actions
    // of --do are counted, lines of a script numbered).
    ScriptOutcome Run(const std::vector<ScriptAction>& actions, const std::string& source);

private:
    // Each answers "" once done, or why it cannot be carried out. Playback
    // actions may also end the run early through `end`.
    std::string Do(const ScriptAction& action, ScriptOutcome::End* end);
    std::string Play(const FeedResult& result, ScriptOutcome::End* end);
    std::string Configure();
    std::string Wait(int64 milliseconds);

    // Windows (script_window_actions.cpp).
    std::string Front(const std::string& title);
    std::string Move(const std::string& title, int32 x, int32 y);
    std::string Close(const std::string& title);
    std::string Click(const std::string& label);
    std::string Key(const std::string& chars);
    std::string Screenshot(const std::string& path);
    std::string Shot(const std::string& title, const std::string& path);
    std::string Set(const std::string& viewName, const std::string& text);

    // The control panel (script_panel_actions.cpp).
    std::string Tab(const std::string& name);
    std::string Screen(int64 number);
    std::string Add(const std::string& name);
    std::string Remove(int64 index);
    std::string Select(const std::string& list, int64 index);
    std::string Color(uint32 rgba);

    // Helpers shared by both files.
    // The front window, or null with the reason in `error`.
    BWindow* FrontWindow(std::string& error);
    // The shown window with that title, or null with the reason.
    BWindow* Window(const std::string& title, std::string& error);
    // Brings the window to the front unless it is there; "" or why not.
    std::string InFront(const std::string& title);
    // The control panel, brought to the front first when another window covers
    // it (the engine window opens over it once a cell has a plug-in).
    BWindow* Panel(std::string& error);
    std::string Settle();
    static std::string Failed(const char* what, status_t status);

    Automation& fAutomation;
    Playback& fFeeder;
    std::function<void()> fConfigure;
};

} // namespace vxplay
