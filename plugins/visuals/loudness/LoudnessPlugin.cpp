// Loudness: EBU R128 loudness and true peak as meters and a history, on the
// SDK's plug-in shell.
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../common/canvas.h"
#include "loudness_meter.h"
#include "loudness_settings.h"
#include "loudness_view.h"
#include "vxshell/Visual.h"

namespace {

class Loudness : public vxshell::Visual {
public:
    void Resize(vxshell::Size size, color_space) override {
        // One short-term reading a column; the history keeps as many as the
        // widest the picture can show.
        fHistory.assign(size_t(std::max(size.width, 1)), -std::numeric_limits<float>::infinity());
        fHead = 0;
        fCount = 0;
    }

    void DrawRGB32(uint32* pixels, vxshell::Size size, const vxshell::Block& block, uint32 color) override {
        const int32_t frames = block.samples ? std::max(block.count, 0) / 2 : 0;
        fMeter.Add(block.samples, frames);
        const loudness::Readings readings = fMeter.Read();
        if (!fHistory.empty()) {
            fHistory[size_t(fHead)] = float(readings.shortTerm);
            fHead = (fHead + 1) % int32_t(fHistory.size());
            fCount = std::min(fCount + 1, int32_t(fHistory.size()));
        }
        // Until the ring is full its oldest reading is at 0.
        const int32_t oldest = fCount < int32_t(fHistory.size()) ? 0 : fHead;
        loudness::Draw(pixels, size.width, size.height, readings, fHistory.data(), fCount, oldest, fTarget,
                       BarColor(color));
    }

    // The integrated loudness and the true peak are the song's own; the
    // momentary and short-term meters and the history go on across songs.
    void SongChanged() override { fMeter.StartSong(); }

    void AddFields(std::vector<vxshell::Field>& fields) const override {
        fields.push_back({"Target", "Target (-23 or -14 LUFS)", loudness::TargetText(fTarget)});
    }

    std::string ApplyFields(const std::vector<vxshell::Field>& fields) override {
        for (const vxshell::Field& field : fields)
            if (field.name == "Target")
                return loudness::ParseTarget(field.value, fTarget);
        return "";
    }

private:
    // The user's colour; white, the default, draws the meters green.
    static uint32_t BarColor(uint32_t rgba) {
        const uint32_t pixel = visuals::PixelOfRgba(rgba);
        return pixel == 0xFFFFFF ? 0x40D060 : pixel;
    }

    loudness::Meter fMeter;
    double fTarget = loudness::kBroadcastTarget;
    std::vector<float> fHistory;
    int32_t fHead = 0;  // where the next reading goes
    int32_t fCount = 0; // readings held
};

const vxshell::PluginInfo kLoudness = {
    "vortaxis-loudness",
    "Loudness",
    "Loudness, EBU R128 meters by the Vortaxis authors, measured with libebur128\n"
    "Contact: vortaxis@example.org\n",
    [] { return std::unique_ptr<vxshell::Visual>(new Loudness); },
};

} // namespace

VORTAXIS_SHELL_PLUGIN(kLoudness)
