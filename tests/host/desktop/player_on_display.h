// vxplay started on a private X desktop as the desktop tests start it: its
// native windows on that display, X11 only, and no sound device unless a
// test gives it its own sound server.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/audio/sound_files.h"
#include "tests/host/desktop/desktop_session.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace vxtest {

// `sound`: the environment that points it at a sound server of the test's
// (PulseDaemon::ClientEnvironment()); empty: SDL's dummy sound device.
inline PlayerCall PlayerOnDisplay(const std::string& display, std::vector<std::string> args,
                                  const vxplay::testing::ScratchFolder& folder,
                                  const std::vector<std::pair<std::string, std::string>>& sound = {}) {
    std::vector<std::pair<std::string, std::string>> env = OnX11Display(display, !sound.empty());
    env.insert(env.end(), sound.begin(), sound.end());
    return PlayerCall{std::move(args), folder / "", std::move(env), "", 120};
}

// `call` with a setup of the user's that puts one visual in the picture and
// closes the panel: the built-in one's 64 chains take long to fill in a
// sanitizer's build.
inline PlayerCall WithOneVisual(PlayerCall call, const vxplay::testing::ScratchFolder& folder) {
    const std::filesystem::path config = folder / "config";
    std::filesystem::create_directories(config / "vortaxis");
    std::ofstream(config / "vortaxis" / "setup") << "configure\nadd Bivane\nclose FFT Configure\n";
    call.env.push_back({"XDG_CONFIG_HOME", config.string()});
    return call;
}

// PlayerOnDisplay with that setup.
inline PlayerCall PlayerWithOneVisual(const std::string& display, std::vector<std::string> args,
                                      const vxplay::testing::ScratchFolder& folder,
                                      const std::vector<std::pair<std::string, std::string>>& sound = {}) {
    return WithOneVisual(PlayerOnDisplay(display, std::move(args), folder, sound), folder);
}

// The one desktop window titled `title`, once there is exactly one (up to
// 30 s); "" if not.
inline std::string OneWindow(const X11Desktop& desktop, const std::string& title) {
    std::vector<std::string> windows;
    Within(30, [&] {
        windows = desktop.WindowsTitled(title);
        return windows.size() == 1;
    });
    return windows.size() == 1 ? windows[0] : std::string();
}

} // namespace vxtest
