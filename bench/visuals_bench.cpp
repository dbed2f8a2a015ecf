// The four visuals on the plug-in shell against memset of the same region:
// "Scope/RGB32/WxH", "StereoField/...", and for the two that transform the
// samples themselves "SpectrumDraw" and "SpectrogramDraw" (the picture from
// the analysed levels) beside "SpectrumBlock" and "SpectrogramBlock" (the
// whole block: history, transforms, levels and picture). Each is compared
// with "Memset/RGB32/WxH" (plugin_render_bench.cpp), one clear of the region.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/baseline.h"
#include "bench/picture_drawing.h"
#include "common/power_bins.h"
#include "scope/scope_view.h"
#include "spectrogram/waterfall_view.h"
#include "spectrum/bands.h"
#include "spectrum/bars_view.h"
#include "stereo/stereo_view.h"

namespace {

constexpr int32_t kFrames = 1024;

using Size = vxbench::PictureSize;
constexpr auto& kSizes = vxbench::kPictureSizes;

// Music-like samples: three tones and a little noise, the channels apart.
std::vector<int16_t> Samples(int64_t start) {
    std::vector<int16_t> block(2 * kFrames);
    uint32_t noise = 12345;
    for (int32_t i = 0; i < kFrames; i++) {
        const double t = double(start + i) / 44100.0;
        noise = noise * 1664525u + 1013904223u;
        const double n = (double(noise >> 16) / 65536.0 - 0.5) * 2000.0;
        const double v = 9000 * std::sin(2 * M_PI * 110 * t) + 5000 * std::sin(2 * M_PI * 880 * t) +
                         2000 * std::sin(2 * M_PI * 5000 * t);
        block[size_t(2 * i)] = int16_t(v + n);
        block[size_t(2 * i + 1)] = int16_t(0.7 * v - n);
    }
    return block;
}

template <typename Draw> void Drawing(benchmark::State& state, Size size, Draw draw) {
    vxbench::TimeDrawing(state, size, draw);
}

std::string Name(const char* subject, Size size) {
    return vxbench::PictureBenchName(subject, size);
}

const BaselineFor scopeBaseline("Scope", "Memset");
const BaselineFor stereoBaseline("StereoField", "Memset");
const BaselineFor spectrumDrawBaseline("SpectrumDraw", "Memset");
const BaselineFor spectrumBlockBaseline("SpectrumBlock", "Memset");
const BaselineFor spectrogramDrawBaseline("SpectrogramDraw", "Memset");
const BaselineFor spectrogramBlockBaseline("SpectrogramBlock", "Memset");

// A spectrum visual's analysis, as the plug-in keeps it.
struct Analysis {
    explicit Analysis(int32_t length) : history(length), spectrum(length), power(size_t(spectrum.Bins())) {}
    void Block(const std::vector<int16_t>& samples) {
        history.Push(samples.data(), int32_t(samples.size()));
        std::fill(power.begin(), power.end(), 0.0f);
        spectrum.Accumulate(history, 0, 0.5f, power.data());
        spectrum.Accumulate(history, 1, 0.5f, power.data());
    }
    visuals::SampleHistory history;
    visuals::PowerSpectrum spectrum;
    std::vector<float> power;
};

struct SpectrumState {
    explicit SpectrumState(Size size)
        : analysis(8192), bands(spectrum::MakeBands(3)),
          taps(spectrum::MakeTaps(bands, analysis.spectrum.Bins(), analysis.spectrum.BinHz(),
                                  spectrum::Weighting::kA)),
          levels(bands.size()), meters(bands.size()), columns(spectrum::MakeColumns(bands, size.width)),
          gradient(spectrum::MakeGradient(size.height)),
          rows(spectrum::ScratchValues(size.width, size.height)) {}
    void Analyse(const std::vector<int16_t>& samples) {
        analysis.Block(samples);
        spectrum::BandLevels(taps, analysis.power.data(), analysis.spectrum.Bins(), -72.0f, levels.data());
        spectrum::UpdateMeters(levels.data(), levels.size(), 0.6f, 0.5f, -72.0f, meters.data());
    }
    void Draw(uint32_t* pixels, Size size) {
        spectrum::Draw(pixels, size.width, size.height, columns.data(), meters.data(), 72.0f, gradient.data(),
                       0xFFFFFF, rows.data());
    }
    Analysis analysis;
    std::vector<spectrum::Band> bands;
    spectrum::BandTaps taps;
    std::vector<float> levels;
    std::vector<spectrum::Meter> meters;
    std::vector<spectrum::Column> columns;
    std::vector<uint32_t> gradient;
    std::vector<int32_t> rows;
};

struct SpectrogramState {
    explicit SpectrogramState(Size size)
        : analysis(4096),
          rows(spectrogram::MakeRows(size.height, analysis.spectrum.Bins(), analysis.spectrum.BinHz())),
          waterfall(size_t(size.width) * size_t(size.height)), column(size_t(size.height)),
          table(spectrogram::MakeMapTable(spectrogram::ColorMap::kMagma)),
          colored(waterfall.size(), table[0]) {}
    void Analyse(const std::vector<int16_t>& samples, Size size) {
        analysis.Block(samples);
        spectrogram::ColumnLevels(rows.data(), size.height, analysis.power.data(), -10.0f, 90.0f,
                                  column.data());
        head = spectrogram::PushColumn(waterfall.data(), colored.data(), size.width, size.height, head,
                                       column.data(), table.data());
    }
    void Draw(uint32_t* pixels, Size size) {
        spectrogram::Draw(pixels, size.width, size.height, colored.data(), head);
    }
    Analysis analysis;
    std::vector<spectrogram::RowBins> rows;
    std::vector<uint8_t> waterfall, column;
    std::vector<uint32_t> table;
    std::vector<uint32_t> colored;
    int32_t head = 0;
};

[[maybe_unused]] const bool registered = [] {
    static const std::vector<int16_t> samples = Samples(0);
    for (const Size size : kSizes) {
        benchmark::RegisterBenchmark(Name("Scope", size).c_str(), [=](benchmark::State& state) {
            const float gains[2] = {2.0f, 2.0f};
            scope::Scratch scratch(size.width, size.height);
            Drawing(state, size, [&](uint32_t* pixels) {
                scope::Draw(pixels, size.width, size.height, samples.data(), int32_t(samples.size()), gains,
                            scope::ColorsFor(0xFFFFFFFF), scratch);
            });
        });
        benchmark::RegisterBenchmark(Name("StereoField", size).c_str(), [=](benchmark::State& state) {
            float gain = 1.0f, correlation = 0.0f;
            Drawing(state, size, [&](uint32_t* pixels) {
                gain = stereo::FollowGain(gain, stereo::PeakOf(samples.data(), kFrames));
                correlation =
                    stereo::FollowCorrelation(correlation, stereo::Correlation(samples.data(), kFrames));
                stereo::Draw(pixels, size.width, size.height, samples.data(), int32_t(samples.size()), gain,
                             correlation, 0x60FF90);
            });
        });
        benchmark::RegisterBenchmark(Name("SpectrumDraw", size).c_str(), [=](benchmark::State& state) {
            SpectrumState s(size);
            for (int i = 0; i < 8; i++)
                s.Analyse(samples);
            Drawing(state, size, [&](uint32_t* pixels) { s.Draw(pixels, size); });
        });
        benchmark::RegisterBenchmark(Name("SpectrumBlock", size).c_str(), [=](benchmark::State& state) {
            SpectrumState s(size);
            Drawing(state, size, [&](uint32_t* pixels) {
                s.Analyse(samples);
                s.Draw(pixels, size);
            });
        });
        benchmark::RegisterBenchmark(Name("SpectrogramDraw", size).c_str(), [=](benchmark::State& state) {
            SpectrogramState s(size);
            for (int i = 0; i < 8; i++)
                s.Analyse(samples, size);
            Drawing(state, size, [&](uint32_t* pixels) { s.Draw(pixels, size); });
        });
        benchmark::RegisterBenchmark(Name("SpectrogramBlock", size).c_str(), [=](benchmark::State& state) {
            SpectrogramState s(size);
            Drawing(state, size, [&](uint32_t* pixels) {
                s.Analyse(samples, size);
                s.Draw(pixels, size);
            });
        });
    }
    return true;
}();

} // namespace
