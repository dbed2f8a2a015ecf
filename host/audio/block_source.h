// A whole decoded sound in memory, cut into the blocks handed to the engine's
// `filter`: the demo song, and tests that need exact samples.
#pragma once

#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "host/audio/audio_file.h"
#include "host/audio/block_stream.h"
#include "platform/support/SupportDefs.h"

namespace vxplay {

// Block sizes the player accepts: powers of two, since the engine's transform
// needs one, up to 65536 frames (1.5 s at 44.1 kHz).
inline constexpr int64 kMaxBlockFrames = 65536;

// [any thread] "" when `frames` is an acceptable block size, otherwise why
// not, e.g. "1000 is not a power of two".
std::string CheckBlockFrames(int64 frames);

// Consecutive blocks of N frames over one decoded piece of sound; the last
// one is padded with silence. The samples never change once made; only the
// sound's position moves.
class BlockSource final : public BlockStream {
public:
    // [host thread] Takes over `audio`. `framesPerBlock` must pass
    // CheckBlockFrames and the sound must have a sample rate; otherwise
    // returns false with the reason in `error`.
    static bool Make(DecodedAudio audio, int64 framesPerBlock, BlockSource& source, std::string& error);

    BlockSource() = default;
    // [host thread, while nothing reads either] Moves the samples over.
    BlockSource(BlockSource&& other) noexcept;
    BlockSource& operator=(BlockSource&& other) noexcept;

    int32 SampleRate() const override { return fSampleRate; }
    int32 FramesPerBlock() const override { return fFramesPerBlock; }
    int64 FrameCount() const override { return fFrameCount; }

    // [any thread] Block `index`: ValuesPerBlock() interleaved values, valid
    // as long as the source. Empty when index is outside [0, BlockCount()).
    std::span<const int16> Block(int64 index) const;
    // [any thread] The real sound from frame 0 on.
    std::span<const int16> Sound() const;

    bool ReadBlock(int64 index, int16* out) override;
    void StartSound(int64 frame) override { fSoundAt.store(frame); }
    void StopSound() override {}
    void Take(int16* out, int64 frames) override;
    int64 Position() const override { return fSoundAt.load(); }
    std::string Failure() const override { return ""; }
    void Close() override {}

private:
    std::vector<int16> fSamples; // padded to a whole number of blocks
    int32 fSampleRate = 0;
    int32 fFramesPerBlock = 0;
    int64 fFrameCount = 0;
    std::atomic<int64> fSoundAt{0}; // written by the sound output while it plays
};

} // namespace vxplay
