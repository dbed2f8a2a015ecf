// vxplay as a whole: the command line, checking every input before anything
// starts, the session (application, window server, engine, feeder, the
// player's window) and its orderly end.
#pragma once

namespace vxplay {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitScriptFailed = 1; // an action could not be carried out
inline constexpr int kExitFailed = 1;       // playing broke off (a capture device went away)
inline constexpr int kExitBadInput = 2;     // found before anything started

// [main thread] Runs the player; answers the exit status.
int RunPlayer(int argc, char** argv);

} // namespace vxplay
