// Embers: a visual plug-in for Vortaxis, built with the SDK outside the
// Vortaxis source tree. Two fires burn, fed by the spectrum: the left
// channel's warm one on the left, the right channel's cold one on the right,
// the first values of each in the middle. Copy this folder to start a plug-in.
//
// The SDK's plug-in shell (vxshell/Visual.h) does everything but the drawing:
// the entries the engine calls, the turn limits by song count and time, the
// settings view, the plug-in's own window in the separate chain and the about
// box. Embers states who it is and draws one 32-bit picture per block; the
// shell converts it for 8, 15 and 16-bit pictures.

#include <memory>
#include <string>
#include <vector>

#include "fire.h"
#include "vxshell/Visual.h"

namespace {

class Embers : public vxshell::Visual {
public:
    // A new cell or the own window: the fire starts again at its size.
    void Resize(vxshell::Size size, color_space) override {
        fFire.Resize(size.width, size.height, B_RGB32, Fire::Palette());
    }

    void DrawRGB32(uint32* pixels, vxshell::Size, const vxshell::Block& block, uint32) override {
        fFire.Draw(pixels, block.spectrum, block.count);
    }

private:
    Fire fFire;
};

const vxshell::PluginInfo kEmbers = {
    "sdk-embers",
    "Embers",
    "Embers by the Vortaxis authors: a fire for each channel\n"
    "Made with the Vortaxis plug-in SDK\n",
    [] { return std::unique_ptr<vxshell::Visual>(new Embers); },
};

} // namespace

VORTAXIS_SHELL_PLUGIN(kEmbers)
