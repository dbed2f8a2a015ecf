// Spectrum: the music's spectrum as bars in fractional-octave bands on a
// logarithmic frequency axis, on the SDK's plug-in shell.
#include <memory>
#include <string>
#include <vector>

#include "../common/power_bins.h"
#include "../common/shell_fields.h"
#include "bands.h"
#include "bars_settings.h"
#include "bars_view.h"
#include "vxshell/Visual.h"

namespace {

// 8192 frames: bins 5.4 Hz apart, enough for third-octave bands from 50 Hz
// and twenty-fourth-octave ones from about 1 kHz; narrower bands share bins.
constexpr int32_t kLength = 8192;
constexpr const char* kNames[] = {"Bands", "Weighting", "Range", "Smoothing", "Peak fall"};
constexpr const char* kLabels[] = {"Bands (octave)", "Weighting (A, C, Z)", "Range (dB)",
                                   "Smoothing (0-0.95)", "Peak fall (dB/s)"};

class Spectrum : public vxshell::Visual {
public:
    Spectrum() : fHistory(kLength), fSpectrum(kLength), fPower(size_t(fSpectrum.Bins())) { Configure(); }

    void Resize(vxshell::Size size, color_space) override {
        fSize = size;
        fColumns = spectrum::MakeColumns(fBands, size.width);
        fGradient = spectrum::MakeGradient(size.height);
        fRows.assign(spectrum::ScratchValues(size.width, size.height), 0);
    }

    void DrawRGB32(uint32* pixels, vxshell::Size size, const vxshell::Block& block, uint32 color) override {
        fHistory.Push(block.samples, block.count);
        std::fill(fPower.begin(), fPower.end(), 0.0f);
        fSpectrum.Accumulate(fHistory, 0, 0.5f, fPower.data());
        fSpectrum.Accumulate(fHistory, 1, 0.5f, fPower.data());
        const float floor = -fSettings.rangeDb;
        spectrum::BandLevels(fTaps, fPower.data(), fSpectrum.Bins(), floor, fLevels.data());
        const float seconds = float(std::max(block.count, 0) / 2) / visuals::kSampleRate;
        spectrum::UpdateMeters(fLevels.data(), fLevels.size(), fSettings.smoothing,
                               fSettings.fallDbPerSecond * seconds, floor, fMeters.data());
        spectrum::Draw(pixels, size.width, size.height, fColumns.data(), fMeters.data(), fSettings.rangeDb,
                       fGradient.data(), color >> 8, fRows.data());
    }

    void AddFields(std::vector<vxshell::Field>& fields) const override {
        visuals::AddTextFields(fields, kNames, kLabels, spectrum::SettingsTexts(fSettings));
    }

    std::string ApplyFields(const std::vector<vxshell::Field>& fields) override {
        const std::string refusal = spectrum::ParseSettings(visuals::TextsOf(fields), fSettings);
        if (refusal.empty())
            Configure();
        return refusal;
    }

private:
    // The bands, their taps and meters for the settings; the columns for the size.
    void Configure() {
        fBands = spectrum::MakeBands(fSettings.perOctave);
        fTaps = spectrum::MakeTaps(fBands, fSpectrum.Bins(), fSpectrum.BinHz(), fSettings.weighting);
        fLevels.assign(fBands.size(), -fSettings.rangeDb);
        fMeters.assign(fBands.size(), spectrum::Meter{});
        fColumns = spectrum::MakeColumns(fBands, fSize.width);
    }

    spectrum::Settings fSettings;
    visuals::SampleHistory fHistory;
    visuals::PowerSpectrum fSpectrum;
    std::vector<float> fPower;
    std::vector<spectrum::Band> fBands;
    spectrum::BandTaps fTaps;
    std::vector<float> fLevels;
    std::vector<spectrum::Meter> fMeters;
    vxshell::Size fSize;
    std::vector<spectrum::Column> fColumns;
    std::vector<uint32_t> fGradient;
    std::vector<int32_t> fRows;
};

const vxshell::PluginInfo kSpectrum = {
    "vortaxis-spectrum",
    "Spectrum",
    "Spectrum analyser in octave bands by the Vortaxis authors\n"
    "Contact: vortaxis@example.org\n",
    [] { return std::unique_ptr<vxshell::Visual>(new Spectrum); },
};

} // namespace

VORTAXIS_SHELL_PLUGIN(kSpectrum)
