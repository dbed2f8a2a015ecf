#include "host/actions/script_runner.h"

#include <cstring>

#include "platform/automation/Automation.h"
#include "platform/kernel/OS.h"

namespace vxplay {

ScriptRunner::ScriptRunner(Automation& automation, Playback& feeder, std::function<void()> configure)
    : fAutomation(automation), fFeeder(feeder), fConfigure(std::move(configure)) {}

ScriptOutcome ScriptRunner::Run(const std::vector<ScriptAction>& actions, const std::string& source) {
    for (const ScriptAction& action : actions) {
        // Playback was stopped (the player is closing): the rest of a setup
        // or a script is not wanted.
        if (fFeeder.Stopped())
            return {ScriptOutcome::kStopped, ""};
        ScriptOutcome::End end = ScriptOutcome::kFinished;
        std::string fault = Do(action, &end);
        if (fault.empty() && end == ScriptOutcome::kFinished)
            fault = Settle();
        if (!fault.empty()) {
            return {ScriptOutcome::kFailed, source + (source == "--do" ? " action " : " line ") +
                                                std::to_string(action.line) + " (" + action.text +
                                                "): " + fault};
        }
        if (end != ScriptOutcome::kFinished)
            return {end, ""};
    }
    return {ScriptOutcome::kFinished, ""};
}

std::string ScriptRunner::Do(const ScriptAction& action, ScriptOutcome::End* end) {
    const std::vector<std::string>& args = action.args;
    // No default: a verb added to the table without its behaviour here fails
    // the build.
    switch (action.spec->verb) {
    case ScriptVerb::kConfigure:
        return Configure();
    case ScriptVerb::kTab:
        return Tab(args[0]);
    case ScriptVerb::kScreen:
        return Screen(action.number);
    case ScriptVerb::kAdd:
        return Add(args[0]);
    case ScriptVerb::kRemove:
        return Remove(action.number);
    case ScriptVerb::kSelect:
        return Select(args[0], action.number);
    case ScriptVerb::kClick:
        return Click(args[0]);
    case ScriptVerb::kSet:
        return Set(args[0], args[1]);
    case ScriptVerb::kColor:
        return Color(uint32(action.number));
    case ScriptVerb::kKey:
        return Key(args[0]);
    case ScriptVerb::kFront:
        return Front(args[0]);
    case ScriptVerb::kMove:
        return Move(args[0], action.x, action.y);
    case ScriptVerb::kClose:
        return Close(args[0]);
    case ScriptVerb::kPlay:
        return Play(fFeeder.PlayBlocks(action.number), end);
    case ScriptVerb::kSeconds:
        return Play(fFeeder.PlaySeconds(action.number), end);
    case ScriptVerb::kSong:
        return Play(fFeeder.NextSong(), end);
    case ScriptVerb::kScreenshot:
        return Screenshot(args[0]);
    case ScriptVerb::kShot:
        return Shot(args[0], args[1]);
    case ScriptVerb::kWait:
        return Wait(action.number);
    case ScriptVerb::kQuit:
        *end = ScriptOutcome::kQuit;
        return "";
    case ScriptVerb::kCount:
        break;
    }
    return "this player cannot do '" + action.verb + "'";
}

std::string ScriptRunner::Play(const FeedResult& result, ScriptOutcome::End* end) {
    switch (result.end) {
    case FeedEnd::kDone:
        return "";
    case FeedEnd::kRefused:
        return result.message;
    case FeedEnd::kEngineQuit:
        *end = ScriptOutcome::kEngineClosed;
        return "";
    case FeedEnd::kStopped:
        *end = ScriptOutcome::kStopped;
        return "";
    }
    return "";
}

std::string ScriptRunner::Configure() {
    fConfigure();
    if (std::string fault = Settle(); !fault.empty())
        return fault;
    if (fAutomation.FindWindow(kPanelWindowTitle) == nullptr)
        return std::string("the engine opened no '") + kPanelWindowTitle + "' window";
    return "";
}

std::string ScriptRunner::Wait(int64 milliseconds) {
    snooze(milliseconds * 1000);
    return "";
}

std::string ScriptRunner::Settle() {
    status_t status = fAutomation.WaitForIdle();
    if (status == B_OK)
        return "";
    if (status == B_TIMED_OUT)
        return "the windows did not settle within " + std::to_string(fAutomation.Timeout() / 1000000) + " s";
    return Failed("waiting for the windows", status);
}

std::string ScriptRunner::Failed(const char* what, status_t status) {
    const char* reason;
    switch (status) {
    case B_TIMED_OUT:
        reason = "timed out";
        break;
    case B_BAD_VALUE:
        reason = "bad value";
        break;
    case B_NAME_NOT_FOUND:
    case B_ENTRY_NOT_FOUND:
        reason = "not found";
        break;
    case B_IO_ERROR:
    case B_PERMISSION_DENIED:
        reason = "cannot write there";
        break;
    default:
        reason = "failed";
        break;
    }
    return std::string(what) + ": " + reason + " (status " + std::to_string(status) + ")";
}

} // namespace vxplay
