/*
 * Validates block sizes and lays decoded stereo samples out as equal, zero-padded blocks, which
 * Block() and Sound() then hand out as views without copying.
 */
#include "host/block_source.h"

namespace vxplay {

std::string CheckBlockFrames(int64 frames) {
    if (frames < 1 || frames > kMaxBlockFrames)
        return std::to_string(frames) + " is outside 1 to " + std::to_string(kMaxBlockFrames);
    // A power of two has a single bit set, so it shares none with the number below it: 1024 & 1023
    // is 0, but 1000 & 999 is 992.
    if ((frames & (frames - 1)) != 0)
        return std::to_string(frames) + " is not a power of two";
    return "";
}

bool BlockSource::Make(DecodedAudio audio, int64 framesPerBlock, BlockSource& source, std::string& error) {
    error = CheckBlockFrames(framesPerBlock);
    if (!error.empty())
        return false;
    if (audio.sampleRate < 1) {
        error = "the sound has no sample rate";
        return false;
    }
    // Reset only after both checks, so a refused call leaves `source` as it was.
    source = BlockSource{};
    source.fSampleRate = audio.sampleRate;
    source.fFramesPerBlock = int32(framesPerBlock);
    source.fFrameCount = audio.FrameCount();
    // Rounds up: 1000 frames in blocks of 512 make 2 blocks, padded below to 2048 values. No
    // frames make no blocks.
    source.fBlockCount = (source.fFrameCount + framesPerBlock - 1) / framesPerBlock;
    source.fSamples = std::move(audio.samples);
    source.fSamples.resize(size_t(source.fBlockCount * framesPerBlock * 2), 0);
    return true;
}

std::span<const int16> BlockSource::Block(int64 index) const {
    if (index < 0 || index >= fBlockCount)
        return {};
    return std::span<const int16>(fSamples).subspan(size_t(index) * ValuesPerBlock(), ValuesPerBlock());
}

std::span<const int16> BlockSource::Sound() const {
    return std::span<const int16>(fSamples).first(size_t(fFrameCount) * 2);
}

} // namespace vxplay
