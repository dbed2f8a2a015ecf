// Scope: a two-channel oscilloscope of the samples, on the SDK's plug-in shell.
#include <algorithm>
#include <memory>

#include "scope_view.h"
#include "vxshell/Visual.h"

namespace {

class Scope : public vxshell::Visual {
public:
    void Resize(vxshell::Size size, color_space) override {
        fScratch = scope::Scratch(size.width, size.height);
    }

    void DrawRGB32(uint32* pixels, vxshell::Size size, const vxshell::Block& block, uint32 color) override {
        const int32_t frames = block.samples ? std::max(block.count, 0) / 2 : 0;
        for (int channel = 0; channel < 2; channel++)
            fGains[channel] =
                scope::FollowGain(fGains[channel], scope::PeakOf(block.samples, frames, channel));
        scope::Draw(pixels, size.width, size.height, block.samples, block.count, fGains,
                    scope::ColorsFor(color), fScratch);
    }

private:
    float fGains[2] = {1.0f, 1.0f};
    scope::Scratch fScratch;
};

const vxshell::PluginInfo kScope = {
    "vortaxis-scope",
    "Scope",
    "Scope, a two-channel oscilloscope, by the Vortaxis authors\n"
    "Contact: vortaxis@example.org\n",
    [] { return std::unique_ptr<vxshell::Visual>(new Scope); },
};

} // namespace

VORTAXIS_SHELL_PLUGIN(kScope)
