// Spectrogram: a waterfall of the music's spectrum, on the SDK's plug-in shell.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../common/power_bins.h"
#include "../common/shell_fields.h"
#include "vxshell/Visual.h"
#include "waterfall_settings.h"
#include "waterfall_view.h"

namespace {

// 4096 frames: 10.8 Hz bins and a tenth of a second, for a sharp picture in
// time; the lowest rows read between bins.
constexpr int32_t kLength = 4096;
constexpr const char* kNames[] = {"Colours", "Top", "Range"};
constexpr const char* kLabels[] = {"Colours (magma, viridis)", "Top (dB)", "Range (dB)"};

class Spectrogram : public vxshell::Visual {
public:
    Spectrogram()
        : fHistory(kLength), fSpectrum(kLength), fPower(size_t(fSpectrum.Bins())),
          fTable(spectrogram::MakeMapTable(fSettings.map)) {}

    void Resize(vxshell::Size size, color_space) override {
        fRows = spectrogram::MakeRows(size.height, fSpectrum.Bins(), fSpectrum.BinHz());
        fWaterfall.assign(size.Pixels(), 0);
        fColored.assign(size.Pixels(), fTable[0]);
        fColumn.assign(size_t(std::max(size.height, 0)), 0);
        fHead = 0;
    }

    void DrawRGB32(uint32* pixels, vxshell::Size size, const vxshell::Block& block, uint32) override {
        fHistory.Push(block.samples, block.count);
        std::fill(fPower.begin(), fPower.end(), 0.0f);
        fSpectrum.Accumulate(fHistory, 0, 0.5f, fPower.data());
        fSpectrum.Accumulate(fHistory, 1, 0.5f, fPower.data());
        spectrogram::ColumnLevels(fRows.data(), size.height, fPower.data(), fSettings.topDb,
                                  fSettings.rangeDb, fColumn.data());
        fHead = spectrogram::PushColumn(fWaterfall.data(), fColored.data(), size.width, size.height, fHead,
                                        fColumn.data(), fTable.data());
        spectrogram::Draw(pixels, size.width, size.height, fColored.data(), fHead);
    }

    void AddFields(std::vector<vxshell::Field>& fields) const override {
        visuals::AddTextFields(fields, kNames, kLabels, spectrogram::SettingsTexts(fSettings));
    }

    std::string ApplyFields(const std::vector<vxshell::Field>& fields) override {
        const std::string refusal = spectrogram::ParseSettings(visuals::TextsOf(fields), fSettings);
        if (refusal.empty()) {
            fTable = spectrogram::MakeMapTable(fSettings.map);
            spectrogram::Recolor(fWaterfall.data(), fColored.data(), fColored.size(), fTable.data());
        }
        return refusal;
    }

private:
    spectrogram::Settings fSettings;
    visuals::SampleHistory fHistory;
    visuals::PowerSpectrum fSpectrum;
    std::vector<float> fPower;
    std::vector<uint32_t> fTable;
    std::vector<spectrogram::RowBins> fRows;
    std::vector<uint8_t> fWaterfall; // levels
    std::vector<uint32_t> fColored;  // the same in colours
    std::vector<uint8_t> fColumn;
    int32_t fHead = 0;
};

const vxshell::PluginInfo kSpectrogram = {
    "vortaxis-spectrogram",
    "Spectrogram",
    "Spectrogram, a waterfall of the spectrum, by the Vortaxis authors\n"
    "Contact: vortaxis@example.org\n",
    [] { return std::unique_ptr<vxshell::Visual>(new Spectrogram); },
};

} // namespace

VORTAXIS_SHELL_PLUGIN(kSpectrogram)
