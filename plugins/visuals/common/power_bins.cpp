#include "power_bins.h"

#include <dlfcn.h>
#include <fftw3.h>

#include <cmath>
#include <map>
#include <mutex>

namespace visuals {
namespace {

// FFTW's planner is not reentrant: plans are made under this lock (and FFTW's
// own, for other users of the library in the process), once per length, and
// then only executed on each instance's own arrays.
// The plans live as long as the image; they go with it, so that nothing of
// them is left when it is unloaded or the process ends.
struct Plans {
    std::mutex lock;
    std::map<int32_t, fftwf_plan> byLength;
    ~Plans() {
        std::lock_guard guard(lock);
        for (auto& [length, plan] : byLength)
            fftwf_destroy_plan(plan);
    }
};

fftwf_plan PlanFor(int32_t length, float* input, fftwf_complex* output) {
    static Plans plans;
    std::lock_guard guard(plans.lock);
    static const bool threadSafe = [] {
        // FFTW keeps its planner for the process: the library stays loaded
        // once a visual used it, even when the image is unloaded, so that
        // the planner is neither lost nor made again on the next load.
        dlopen("libfftw3f.so.3", RTLD_NOW | RTLD_NODELETE);
        dlopen("libfftw3f_threads.so.3", RTLD_NOW | RTLD_NODELETE);
        fftwf_make_planner_thread_safe();
        return true;
    }();
    (void)threadSafe;
    fftwf_plan& plan = plans.byLength[length];
    if (!plan)
        plan = fftwf_plan_dft_r2c_1d(length, input, output, FFTW_ESTIMATE);
    return plan;
}

} // namespace

SampleHistory::SampleHistory(int32_t length) : fLength(length > 0 ? length : 1) {
    fChannels[0].assign(size_t(fLength), 0.0f);
    fChannels[1].assign(size_t(fLength), 0.0f);
}

void SampleHistory::Push(const int16_t* samples, int32_t count) {
    if (!samples || count < 2)
        return;
    for (int32_t i = 0; i + 1 < count; i += 2) {
        fChannels[0][fNext] = float(samples[i]);
        fChannels[1][fNext] = float(samples[i + 1]);
        fNext = fNext + 1 == size_t(fLength) ? 0 : fNext + 1;
    }
}

void SampleHistory::Copy(int channel, float* out) const {
    const std::vector<float>& ring = fChannels[channel & 1];
    const size_t tail = size_t(fLength) - fNext;
    std::copy(ring.begin() + std::ptrdiff_t(fNext), ring.end(), out);
    std::copy(ring.begin(), ring.begin() + std::ptrdiff_t(fNext), out + tail);
}

PowerSpectrum::PowerSpectrum(int32_t length) : fLength(length), fWindow(size_t(length)) {
    double sumSquares = 0;
    for (int32_t n = 0; n < length; n++) {
        fWindow[size_t(n)] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * n / length));
        sumSquares += double(fWindow[size_t(n)]) * fWindow[size_t(n)];
    }
    // One-sided: a sine's power is split between k and -k.
    fScale = float(2.0 / (double(length) * sumSquares));
    fInput = fftwf_alloc_real(size_t(length));
    fftwf_complex* output = fftwf_alloc_complex(size_t(Bins()));
    fOutput = output;
    fPlan = PlanFor(length, fInput, output);
}

PowerSpectrum::~PowerSpectrum() {
    fftwf_free(fInput);
    fftwf_free(fOutput);
}

void PowerSpectrum::Accumulate(const SampleHistory& history, int channel, float weight, float* power) {
    if (history.Length() != fLength)
        return;
    history.Copy(channel, fInput);
    for (int32_t n = 0; n < fLength; n++)
        fInput[n] *= fWindow[size_t(n)];
    fftwf_complex* output = static_cast<fftwf_complex*>(fOutput);
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(fPlan), fInput, output);
    const float scale = fScale * weight;
    for (int32_t k = 0; k < Bins(); k++)
        power[k] += (output[k][0] * output[k][0] + output[k][1] * output[k][1]) * scale;
}

} // namespace visuals
