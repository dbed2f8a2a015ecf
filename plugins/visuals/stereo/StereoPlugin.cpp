// Stereo field: a goniometer with a phase correlation meter, on the SDK's
// plug-in shell.
#include <algorithm>
#include <memory>

#include "../common/canvas.h"
#include "stereo_view.h"
#include "vxshell/Visual.h"

namespace {

class StereoField : public vxshell::Visual {
public:
    void DrawRGB32(uint32* pixels, vxshell::Size size, const vxshell::Block& block, uint32 color) override {
        const int32_t frames = block.samples ? std::max(block.count, 0) / 2 : 0;
        fGain = stereo::FollowGain(fGain, stereo::PeakOf(block.samples, frames));
        fCorrelation = stereo::FollowCorrelation(fCorrelation, stereo::Correlation(block.samples, frames));
        stereo::Draw(pixels, size.width, size.height, block.samples, block.count, fGain, fCorrelation,
                     TraceColor(color));
    }

private:
    // The user's colour; white, the default, draws a phosphor green.
    static uint32_t TraceColor(uint32_t rgba) {
        const uint32_t pixel = visuals::PixelOfRgba(rgba);
        return pixel == 0xFFFFFF ? 0x60FF90 : pixel;
    }

    float fGain = 1.0f;
    float fCorrelation = 0.0f;
};

const vxshell::PluginInfo kStereoField = {
    "vortaxis-stereo-field",
    "Stereo field",
    "Stereo field, a goniometer with a correlation meter, by the Vortaxis authors\n"
    "Contact: vortaxis@example.org\n",
    [] { return std::unique_ptr<vxshell::Visual>(new StereoField); },
};

} // namespace

VORTAXIS_SHELL_PLUGIN(kStereoField)
