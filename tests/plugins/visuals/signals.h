// Test signals for the visuals: blocks of interleaved 16-bit stereo frames,
// made here from their definitions, at the player's 44.1 kHz.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace visual_test {

constexpr double kRate = 44100.0;
constexpr int32_t kBlockFrames = 1024;

inline int16_t Clip(double v) {
    return int16_t(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v))));
}

// `frames` frames of a sine of `hz` and `amplitude`, starting at frame
// `start` of the tone; the right channel times `rightSign` (1 mono, -1
// opposite phase).
inline std::vector<int16_t> Sine(double hz, double amplitude, int64_t start, int32_t frames,
                                 double rightSign = 1) {
    std::vector<int16_t> block(size_t(2 * frames));
    for (int32_t i = 0; i < frames; i++) {
        const double v = amplitude * std::sin(2.0 * M_PI * hz * double(start + i) / kRate);
        block[size_t(2 * i)] = Clip(v);
        block[size_t(2 * i + 1)] = Clip(rightSign * v);
    }
    return block;
}

// Uniform white noise, each channel its own (or the same when `mono`).
inline std::vector<int16_t> Noise(std::mt19937& random, double amplitude, int32_t frames, bool mono = false) {
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    std::vector<int16_t> block(size_t(2 * frames));
    for (int32_t i = 0; i < frames; i++) {
        block[size_t(2 * i)] = Clip(uniform(random));
        block[size_t(2 * i + 1)] = mono ? block[size_t(2 * i)] : Clip(uniform(random));
    }
    return block;
}

// Pink noise by Paul Kellett's filter of white noise (within 0.05 dB of a
// 3 dB-per-octave fall above 9 Hz at 44.1 kHz), the same on both channels.
class PinkNoise {
public:
    explicit PinkNoise(uint32_t seed) : fRandom(seed) {}
    std::vector<int16_t> Block(int32_t frames, double amplitude) {
        std::normal_distribution<double> white(0.0, 1.0);
        std::vector<int16_t> block(size_t(2 * frames));
        for (int32_t i = 0; i < frames; i++) {
            const double w = white(fRandom);
            b0 = 0.99886 * b0 + w * 0.0555179;
            b1 = 0.99332 * b1 + w * 0.0750759;
            b2 = 0.96900 * b2 + w * 0.1538520;
            b3 = 0.86650 * b3 + w * 0.3104856;
            b4 = 0.55000 * b4 + w * 0.5329522;
            b5 = -0.7616 * b5 - w * 0.0168980;
            const double pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
            b6 = w * 0.115926;
            block[size_t(2 * i)] = block[size_t(2 * i + 1)] = Clip(pink * amplitude);
        }
        return block;
    }

private:
    std::mt19937 fRandom;
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
};

// A logarithmic sweep from `from` Hz rising `octaves` octaves over `frames`
// frames in all, the block at frame `start` of it; both channels alike.
inline std::vector<int16_t> LogSweep(double from, double octaves, int64_t total, int64_t start,
                                     int32_t frames, double amplitude) {
    std::vector<int16_t> block(size_t(2 * frames));
    const double k = octaves * std::log(2.0) / double(total); // per frame
    for (int32_t i = 0; i < frames; i++) {
        const double n = double(start + i);
        const double phase = 2.0 * M_PI * from / kRate * (std::exp(k * n) - 1.0) / k;
        block[size_t(2 * i)] = block[size_t(2 * i + 1)] = Clip(amplitude * std::sin(phase));
    }
    return block;
}

// The sweep's frequency at frame n.
inline double SweepHz(double from, double octaves, int64_t total, double n) {
    return from * std::pow(2.0, octaves * n / double(total));
}

} // namespace visual_test
