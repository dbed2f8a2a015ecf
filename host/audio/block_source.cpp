#include "host/audio/block_source.h"

#include <algorithm>
#include <cstring>

namespace vxplay {

std::string CheckBlockFrames(int64 frames) {
    if (frames < 1 || frames > kMaxBlockFrames)
        return std::to_string(frames) + " is outside 1 to " + std::to_string(kMaxBlockFrames);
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
    source = BlockSource{};
    source.fSampleRate = audio.sampleRate;
    source.fFramesPerBlock = int32(framesPerBlock);
    source.fFrameCount = audio.FrameCount();
    int64 blocks = (source.fFrameCount + framesPerBlock - 1) / framesPerBlock;
    source.fSamples = std::move(audio.samples);
    source.fSamples.resize(size_t(blocks * framesPerBlock * 2), 0);
    return true;
}

BlockSource::BlockSource(BlockSource&& other) noexcept {
    *this = std::move(other);
}

BlockSource& BlockSource::operator=(BlockSource&& other) noexcept {
    fSamples = std::move(other.fSamples);
    fSampleRate = other.fSampleRate;
    fFramesPerBlock = other.fFramesPerBlock;
    fFrameCount = other.fFrameCount;
    fSoundAt.store(other.fSoundAt.load());
    return *this;
}

std::span<const int16> BlockSource::Block(int64 index) const {
    if (index < 0 || index >= BlockCount())
        return {};
    return std::span<const int16>(fSamples).subspan(size_t(index) * ValuesPerBlock(), ValuesPerBlock());
}

std::span<const int16> BlockSource::Sound() const {
    return std::span<const int16>(fSamples).first(size_t(fFrameCount) * 2);
}

bool BlockSource::ReadBlock(int64 index, int16* out) {
    std::span<const int16> block = Block(index);
    if (block.empty())
        return false;
    std::copy(block.begin(), block.end(), out);
    return true;
}

void BlockSource::Take(int16* out, int64 frames) {
    int64 at = fSoundAt.load(std::memory_order_relaxed);
    int64 available = std::clamp<int64>(fFrameCount - at, 0, frames);
    if (available > 0)
        std::memcpy(out, fSamples.data() + at * 2, size_t(available) * 2 * sizeof(int16));
    std::memset(out + available * 2, 0, size_t(frames - available) * 2 * sizeof(int16));
    fSoundAt.store(at + frames, std::memory_order_relaxed);
}

} // namespace vxplay
