// Decoding audio files into the one format the engine takes: interleaved
// 16-bit stereo at the file's own rate.
#pragma once

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

namespace vxplay {

// A whole piece of sound, decoded. `samples` holds left, right, left, right ...
struct DecodedAudio {
    int32 sampleRate = 0;
    std::vector<int16> samples;

    int64 FrameCount() const { return int64(samples.size() / 2); }
};

// [host thread] Decodes the whole file at `path` with libsndfile (WAV, FLAC,
// Ogg Vorbis, Opus, MP3 and whatever else the installed libsndfile reads).
// Mono is doubled onto both sides. Files with more channels are averaged
// into one signal on both sides: formats order their channels differently
// (WAV and FLAC put front right second, Vorbis puts the centre there), so no
// channel can be taken for a side. Floating-point data is scaled from
// [-1, 1] and clipped at full scale.
// Blocks on file I/O. On failure returns false and sets `error` to one line
// naming the file: "cannot open 'x.wav': No such file or directory" when it
// cannot be opened or is no sound file, "cannot decode 'x.flac': ..." when
// it breaks off part way (nothing of it is kept); `audio` is then left empty.
bool DecodeAudioFile(const std::string& path, DecodedAudio& audio, std::string& error);

} // namespace vxplay
