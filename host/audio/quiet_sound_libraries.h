// The sound libraries SDL loads write their complaints (no card, no
// configuration, no server) straight to standard error, several lines before
// SDL even answers; the player says in one line of its own what that means.
#pragma once

namespace vxplay {

// [host thread, before SDL's audio starts] Silences ALSA's error handler and
// PipeWire's client log, unless the user asked for PipeWire's log
// (PIPEWIRE_DEBUG set). Loads nothing that SDL would not load anyway.
void QuietSoundLibraries();

} // namespace vxplay
