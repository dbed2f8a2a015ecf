// Cuts decoded sound into the blocks handed to the engine's `filter`.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/audio_file.h"
#include "platform/support/SupportDefs.h"

namespace vxplay {

// Block sizes the player accepts: powers of two, since the engine's transform
// needs one, up to 65536 frames (1.5 s at 44.1 kHz).
inline constexpr int64 kMaxBlockFrames = 65536;

// [any thread] "" when `frames` is an acceptable block size, otherwise why
// not, e.g. "1000 is not a power of two".
std::string CheckBlockFrames(int64 frames);

// Consecutive blocks of N frames over one decoded piece of sound; the last
// one is padded with silence. Immutable once made, so any thread may read it.
class BlockSource {
public:
    // [host thread] Takes over `audio`. `framesPerBlock` must pass
    // CheckBlockFrames and the sound must have a sample rate; otherwise
    // returns false with the reason in `error`.
    static bool Make(DecodedAudio audio, int64 framesPerBlock, BlockSource& source, std::string& error);

    BlockSource() = default;

    int32 SampleRate() const { return fSampleRate; }
    int32 FramesPerBlock() const { return fFramesPerBlock; }
    // The `count` handed to `filter` with each block: two values a frame.
    int32 ValuesPerBlock() const { return fFramesPerBlock * 2; }
    int64 BlockCount() const { return fBlockCount; }
    // Frames of real sound, not counting the padding.
    int64 FrameCount() const { return fFrameCount; }

    // [any thread] Block `index`: ValuesPerBlock() interleaved values, valid
    // as long as the source. Empty when index is outside [0, BlockCount()).
    // `filter` takes non-const samples; hand it a copy, since the sound
    // output reads this memory at the same time.
    std::span<const int16> Block(int64 index) const;

    // [any thread] The real sound from frame 0 on, for the sound output.
    std::span<const int16> Sound() const;

private:
    std::vector<int16> fSamples; // padded to a whole number of blocks
    int32 fSampleRate = 0;
    int32 fFramesPerBlock = 0;
    int64 fBlockCount = 0;
    int64 fFrameCount = 0;
};

} // namespace vxplay
