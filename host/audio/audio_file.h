// Decoding audio files into the one format the engine takes: interleaved
// 16-bit stereo at the file's own rate.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/audio/sound_stream.h"
#include "platform/support/SupportDefs.h"

namespace vxplay {

// A whole piece of sound, decoded. `samples` holds left, right, left, right ...
struct DecodedAudio {
    int32 sampleRate = 0;
    std::vector<int16> samples;

    int64 FrameCount() const { return int64(samples.size() / 2); }
};

// What a file says about itself once opened.
struct SoundFileInfo {
    int32 sampleRate = 0;
    int64 frames = 0;  // as its header announces; kUnknownLength when it does not say
    std::string title; // from its tags; empty when it has none
    std::string artist;
};

// [any thread] Opens `path` with libsndfile (WAV, FLAC, Ogg Vorbis, Opus, MP3
// and whatever else the installed libsndfile reads) as a stream of stereo
// frames: mono is doubled onto both sides; files with more channels are
// averaged into one signal on both sides, since formats order their channels
// differently (WAV and FLAC put front right second, Vorbis puts the centre
// there), so no channel can be taken for a side. Floating-point data is
// scaled from [-1, 1] and clipped at full scale. The stream's Read() answers
// -1 with "cannot decode 'x.flac': ..." when the file breaks off part way.
// Blocks on file I/O. Null with one line naming the file in `error` when it
// cannot be opened or is no sound file: "cannot open 'x.wav': No such file
// or directory".
std::unique_ptr<SoundStream> OpenSoundFile(const std::string& path, std::string& error);

// [any thread] Opens `path` and decodes its first stretch, to tell before
// anything plays whether it can be played; fills `info`. The same messages
// as OpenSoundFile, and "cannot decode ..." when even its start is bad.
bool CheckSoundFile(const std::string& path, SoundFileInfo& info, std::string& error);

// [any thread] Decodes the whole file at `path`. On failure returns false
// and sets `error` as above (a file that breaks off part way is refused
// whole); `audio` is then left empty.
bool DecodeAudioFile(const std::string& path, DecodedAudio& audio, std::string& error);

} // namespace vxplay
