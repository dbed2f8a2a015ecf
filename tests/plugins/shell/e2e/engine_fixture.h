// The real engine, made as the player makes it, with "FFT Plugins" beside the
// test program holding the built bivane and flarion.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Automation.h"
#include "plugins/shell/PluginWindow.h"
#include "tests/engine/EngineHost.h"
#include "tests/support/Wait.h"

namespace plugins_in_engine {

// The screen as R, G, B triples.
struct Shot {
    std::vector<uint8> rgb;
    int32 width = 0;
    int32 height = 0;
    rgb_color At(int32 x, int32 y) const;
};

class PluginsInEngine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The engine, made on first use (so that a test can set the screen up first).
    EngineHost& Host();
    FFTVisual* Engine() { return Host().Engine(); }
    plugin_descriptor* Bivane() { return Host().Plugin("fft-vivodadidid"); }
    plugin_descriptor* Flarion() { return Host().Plugin("fft-flarion"); }

    // One block through filter once every cell thread is parked, so that each
    // takes exactly one unit of the frame. Its result.
    int32 Frame(const std::vector<int16>& block);
    // 'SCRN' with "Mini" = mode, handled.
    void Split(int32 mode);
    // The instance at `position` of a chain (negative: the separate chain), or
    // null. Only between frames.
    PluginWindow* Instance(int32 chain, int32 position);
    // The instance the cell draws with next frame (null: the chain's head).
    PluginWindow* Current(int32 cell);
    // Sets a field of an instance with its window locked.
    template <class Body> void WithLocked(PluginWindow* window, Body body) {
        ASSERT_TRUE(window->Lock());
        body(window);
        window->Unlock();
    }

    Shot Screen();
    // Saves the screen as PNG under "shots" beside the test program.
    void SaveScreen(const std::string& name);

    std::unique_ptr<Automation> fAutomation;
    std::unique_ptr<EngineHost> fHost;
};

// The spectrum frame the engine makes of `block`, as the plug-ins receive it.
std::vector<int16> SpectrumOf(const std::vector<int16>& block);
// A stereo block of `count` values: a sine of `period` pairs on the left and
// a square wave on the right, both of `amplitude`.
std::vector<int16> ToneBlock(int32 count, int32 period, int16 amplitude);
// A block of pseudo-random values within +-amplitude, the same for the same seed:
// its spectrum spreads over every pair, so that every column of a scope moves.
std::vector<int16> NoiseBlock(int32 count, int16 amplitude, uint32 seed);
inline std::vector<int16> Silence(int32 count) {
    return std::vector<int16>(static_cast<size_t>(count), 0);
}

} // namespace plugins_in_engine
