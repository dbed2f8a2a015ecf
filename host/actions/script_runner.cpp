#include "host/actions/script_runner.h"

#include <cstring>

#include "platform/automation/Automation.h"
#include "platform/kernel/OS.h"

namespace vxplay {

ScriptRunner::ScriptRunner(Automation& automation, Playback& feeder, std::function<void()> configure)
    : fAutomation(automation), fFeeder(feeder), fConfigure(std::move(configure)) {}

ScriptOutcome ScriptRunner::Run(const std::vector<ScriptAction>& actions, const std::string& source) {
    for (const ScriptAction& action : actions) {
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
    const std::string& verb = action.verb;
    const std::vector<std::string>& args = action.args;
    if (verb == "configure")
        return Configure();
    if (verb == "tab")
        return Tab(args[0]);
    if (verb == "screen")
        return Screen(action.number);
    if (verb == "add")
        return Add(args[0]);
    if (verb == "remove")
        return Remove(action.number);
    if (verb == "select")
        return Select(args[0], action.number);
    if (verb == "click")
        return Click(args[0]);
    if (verb == "set")
        return Set(args[0], args[1]);
    if (verb == "color")
        return Color(uint32(action.number));
    if (verb == "key")
        return Key(args[0]);
    if (verb == "front")
        return Front(args[0]);
    if (verb == "move")
        return Move(args[0], action.x, action.y);
    if (verb == "close")
        return Close(args[0]);
    if (verb == "play")
        return Play(fFeeder.PlayBlocks(action.number), end);
    if (verb == "seconds")
        return Play(fFeeder.PlaySeconds(action.number), end);
    if (verb == "song")
        return Play(fFeeder.NextSong(), end);
    if (verb == "screenshot")
        return Screenshot(args[0]);
    if (verb == "shot")
        return Shot(args[0], args[1]);
    if (verb == "wait")
        return Wait(action.number);
    if (verb == "quit") {
        *end = ScriptOutcome::kQuit;
        return "";
    }
    return "this player cannot do '" + verb + "'";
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
