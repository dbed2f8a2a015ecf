// SDL 2.26's PulseAudio driver crashes while it starts when the server has no
// output at all (it reads the name of a default sink that does not exist), a
// state common in containers and on headless machines. The player asks the
// server itself first and keeps SDL away from it in that state.
#pragma once

namespace vxplay {

enum class SoundServerState {
    NotAsked,  // SDL will not try PulseAudio (SDL_AUDIODRIVER names others)
    NoServer,  // nobody answers; SDL goes on to its other drivers
    NoOutputs, // a server answers but has no sink: SDL must not start on it
    Usable,    // a server with a default output
};

// [host thread, before SDL's audio starts; blocks up to about 2 s] Connects to
// the PulseAudio server the environment names (never starts one) and asks
// for its default sink.
SoundServerState ProbeSoundServer();

} // namespace vxplay
