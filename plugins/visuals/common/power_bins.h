// What the spectrum visuals compute from the samples themselves: the engine's
// frame is the spectrum of one block, too coarse for bands a twenty-fourth of
// an octave wide, so they keep the last samples and transform more of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace visuals {

// The sample rate the player hands blocks over at.
constexpr float kSampleRate = 44100.0f;

// The last `length` frames of both channels, oldest first.
class SampleHistory {
public:
    explicit SampleHistory(int32_t length);
    // `count` interleaved values (left, right, ...); a trailing odd value is
    // ignored; null or count below 2 adds nothing.
    void Push(const int16_t* samples, int32_t count);
    // The channel's frames oldest first into `out` (length values).
    void Copy(int channel, float* out) const;
    int32_t Length() const { return fLength; }

private:
    int32_t fLength;
    size_t fNext = 0;
    std::vector<float> fChannels[2];
};

// A Hann-windowed power spectrum of `length` samples (a power of two): bin k
// is k * kSampleRate / length Hz, k from 0 to length / 2. Scaled so that the
// bins of a sine of amplitude A sum to A * A / 2, its mean square, wherever
// the sine falls between bins. Owns its buffers; one per visual instance, used
// by one thread at a time.
class PowerSpectrum {
public:
    explicit PowerSpectrum(int32_t length);
    ~PowerSpectrum();
    PowerSpectrum(const PowerSpectrum&) = delete;
    PowerSpectrum& operator=(const PowerSpectrum&) = delete;

    int32_t Length() const { return fLength; }
    int32_t Bins() const { return fLength / 2 + 1; }
    float BinHz() const { return kSampleRate / float(fLength); }
    // Adds the power of the history's channel to `power` (Bins() values) times
    // `weight`; allocates nothing. A history of another length adds nothing.
    void Accumulate(const SampleHistory& history, int channel, float weight, float* power);

private:
    int32_t fLength;
    std::vector<float> fWindow;
    float fScale = 0;
    float* fInput = nullptr; // FFTW-aligned
    void* fOutput = nullptr; // fftwf_complex[Bins()]
    void* fPlan = nullptr;   // fftwf_plan, shared by every instance of this length
};

} // namespace visuals
