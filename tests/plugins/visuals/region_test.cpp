// Every visual covers the whole region at every size the engine hands over,
// from a 64-cell split to 4K, and writes nothing past it.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "common/power_bins.h"
#include "scope/scope_view.h"
#include "signals.h"
#include "spectrogram/waterfall_view.h"
#include "spectrum/bars_view.h"
#include "stereo/stereo_view.h"

namespace {

constexpr uint32_t kUnwritten = 0xA5A5A5A5; // no pixel has a top byte
constexpr size_t kGuard = 64;

struct Size {
    int32_t width, height;
};
const Size kSizes[] = {{1, 1},     {2, 3},     {80, 60},     {160, 120},
                       {256, 256}, {640, 480}, {1920, 1080}, {3840, 2160}};

using DrawFunc = std::function<void(uint32_t*, Size, const std::vector<int16_t>&)>;

void ExpectCovered(const char* name, const DrawFunc& draw) {
    std::mt19937 random(5);
    const auto block = visual_test::Noise(random, 20000.0, visual_test::kBlockFrames);
    for (const Size size : kSizes) {
        SCOPED_TRACE(testing::Message() << name << " " << size.width << "x" << size.height);
        const size_t pixels = size_t(size.width) * size_t(size.height);
        std::vector<uint32_t> buffer(pixels + 2 * kGuard, kUnwritten);
        draw(buffer.data() + kGuard, size, block);
        for (size_t i = 0; i < kGuard; i++) {
            ASSERT_EQ(buffer[i], kUnwritten) << "before the region";
            ASSERT_EQ(buffer[kGuard + pixels + i], kUnwritten) << "after the region";
        }
        for (size_t i = 0; i < pixels; i++)
            ASSERT_EQ(buffer[kGuard + i] >> 24, 0u) << "pixel " << i;
    }
}

TEST(VisualRegions, ScopeCoversItsRegion) {
    const float gains[2] = {4.0f, 4.0f};
    ExpectCovered("scope", [&](uint32_t* pixels, Size size, const std::vector<int16_t>& block) {
        scope::Draw(pixels, size.width, size.height, block.data(), int32_t(block.size()), gains,
                    scope::ColorsFor(0xFFFFFFFF));
    });
}

TEST(VisualRegions, SpectrumCoversItsRegion) {
    const auto bands = spectrum::MakeBands(24);
    std::vector<spectrum::Meter> meters(bands.size());
    for (size_t i = 0; i < meters.size(); i++)
        meters[i] = {-float(i % 80), -float(i % 50), 0};
    ExpectCovered("spectrum", [&](uint32_t* pixels, Size size, const std::vector<int16_t>&) {
        const auto columns = spectrum::MakeColumns(bands, size.width);
        const auto gradient = spectrum::MakeGradient(size.height);
        std::vector<int32_t> rows(spectrum::ScratchValues(size.width, size.height));
        spectrum::Draw(pixels, size.width, size.height, columns.data(), meters.data(), 72.0f, gradient.data(),
                       0xFFFFFF, rows.data());
    });
}

TEST(VisualRegions, SpectrogramCoversItsRegion) {
    visuals::SampleHistory history(4096);
    visuals::PowerSpectrum spectrum(4096);
    std::vector<float> power(size_t(spectrum.Bins()));
    const auto table = spectrogram::MakeMapTable(spectrogram::ColorMap::kViridis);
    ExpectCovered("spectrogram", [&](uint32_t* pixels, Size size, const std::vector<int16_t>& block) {
        const auto rows = spectrogram::MakeRows(size.height, spectrum.Bins(), spectrum.BinHz());
        std::vector<uint8_t> waterfall(size_t(size.width) * size_t(size.height)), column(size_t(size.height));
        std::vector<uint32_t> colored(waterfall.size(), table[0]);
        history.Push(block.data(), int32_t(block.size()));
        std::fill(power.begin(), power.end(), 0.0f);
        spectrum.Accumulate(history, 0, 1.0f, power.data());
        spectrogram::ColumnLevels(rows.data(), size.height, power.data(), -10.0f, 90.0f, column.data());
        const int32_t head = spectrogram::PushColumn(waterfall.data(), colored.data(), size.width,
                                                     size.height, 0, column.data(), table.data());
        spectrogram::Draw(pixels, size.width, size.height, colored.data(), head);
    });
}

TEST(VisualRegions, StereoFieldCoversItsRegion) {
    ExpectCovered("stereo field", [&](uint32_t* pixels, Size size, const std::vector<int16_t>& block) {
        // A large gain throws the trace past the goniometer's edges.
        stereo::Draw(pixels, size.width, size.height, block.data(), int32_t(block.size()), 32.0f, -0.3f,
                     0x60FF90);
    });
}

} // namespace
