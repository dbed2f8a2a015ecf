// The song `vxplay --demo` plays, made up on the spot so that the demo needs
// no file.
#pragma once

#include "host/audio/audio_file.h"

namespace vxplay {

// [any thread] Five bars of 4/4 at 120 beats a minute (10 s), 44.1 kHz
// stereo: a kick drum on every beat, whose quick decay makes the average
// level drop sharply four times a bar (what the strobe answers), a snare on
// the back beats, off-beat hats, a bass line leaning left and a melody
// leaning right with its echo on the left, so that the two channels differ.
// The same samples every time. Takes about a tenth of a second; keeps
// 1.8 MB and uses four times that while mixing.
DecodedAudio MakeDemoSong();

} // namespace vxplay
