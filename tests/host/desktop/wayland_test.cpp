// vxplay under Wayland (weston): each window of the player is a window of
// the compositor, found by its title in weston's scene graph, and the
// engine's picture in it is the one the same blocks give headless. Moving,
// keys and clicks are tested on X11: pointer drags injected through weston's
// X11 backend did not reach the compositor reliably enough for a test.
//
// weston runs on its X11 backend, on a private Xvfb that carries its input:
// its headless backend has no seat, and SDL 2.26 cannot start on a
// compositor without one (it crashes in its mouse set-up).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/graphics/PngWriter.h"
#include "tests/host/audio/sound_files.h"
#include "tests/host/desktop/desktop_session.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// weston on the X11 backend of a private Xvfb, its Wayland socket in a
// runtime folder of its own.
class Weston {
public:
    explicit Weston(const std::filesystem::path& runtime) : fX(1400, 900), fRuntime(runtime) {
        if (fX.Display().empty()) {
            fMissing = fX.Error();
            return;
        }
        for (const char* tool : {"weston", "weston-debug", "xdotool", "xwd", "xwininfo"}) {
            if (vxtest::FindProgram(tool).empty()) {
                fMissing = std::string(tool) + " is not installed";
                return;
            }
        }
        std::filesystem::create_directories(runtime);
        chmod(runtime.c_str(), 0700);
        fSocket = "vx-wayland-" + std::to_string(getpid());
        fWeston.reset(new vxtest::Background({vxtest::FindProgram("weston"), "--backend=x11-backend.so",
                                              "--socket=" + fSocket, "--width=1280", "--height=800",
                                              "--debug", "--idle-time=0", "--no-config"},
                                             {{"DISPLAY", fX.Display()}, {"XDG_RUNTIME_DIR", runtime}}));
        if (!vxtest::Within(20, [&] {
                return !WindowsTitled("").empty() || SceneGraph().find("Output") != std::string::npos;
            }))
            fMissing = "weston did not start";
    }
    const std::string& Missing() const { return fMissing; }
    std::vector<std::pair<std::string, std::string>> ClientEnv() const {
        return {{"WAYLAND_DISPLAY", fSocket},
                {"XDG_RUNTIME_DIR", fRuntime.string()},
                {"DISPLAY", ""},
                {"SDL_VIDEODRIVER", "wayland"},
                {"VX_BACKEND", ""},
                {"SDL_AUDIODRIVER", "dummy"}};
    }
    std::string SceneGraph() const {
        std::string out;
        vxtest::Shell("WAYLAND_DISPLAY=" + fSocket + " XDG_RUNTIME_DIR='" + fRuntime.string() +
                          "' timeout 5 weston-debug scene-graph 2>/dev/null",
                      &out);
        return out;
    }
    // Where each top-level window titled `title` lies on weston's output.
    std::vector<Box> WindowsTitled(const std::string& title) const {
        std::vector<Box> boxes;
        const std::string graph = SceneGraph();
        const std::regex view("top-level window '" + title +
                              "' of vxplay[^\\n]*\\n\\s*position: \\((-?\\d+), "
                              "(-?\\d+)\\) -> \\((-?\\d+), (-?\\d+)\\)");
        for (auto it = std::sregex_iterator(graph.begin(), graph.end(), view); it != std::sregex_iterator();
             ++it)
            boxes.push_back(
                {std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
        return boxes;
    }
    // xdotool on the X display weston takes its input from; points are on
    // weston's output.
    bool Pointer(const std::string& actions) const {
        return vxtest::Shell("DISPLAY=" + fX.Display() + " xdotool " + actions + " 2>/dev/null");
    }
    bool MoveTo(int x, int y) const {
        return Pointer("mousemove --window " + OutputWindow() + " " + std::to_string(x) + " " +
                       std::to_string(y));
    }
    std::string OutputWindow() const {
        std::string out;
        vxtest::Shell("xwininfo -display " + fX.Display() + " -root -tree 2>/dev/null", &out);
        std::smatch found;
        return std::regex_search(out, found, std::regex("(0x[0-9a-f]+) \"Weston Compositor")) ? found[1].str()
                                                                                              : std::string();
    }
    // Weston's whole output as the X server shows it.
    bool Capture(const std::filesystem::path& scratch, vxtest::RgbImage* image) const {
        return vxtest::Shell("xwd -display " + fX.Display() + " -id " + OutputWindow() +
                             " -silent -nobdrs -out '" + scratch.string() + "' 2>/dev/null") &&
               vxtest::ReadXwd(scratch, image);
    }

private:
    vxtest::Xvfb fX;
    std::filesystem::path fRuntime;
    std::string fSocket;
    std::unique_ptr<vxtest::Background> fWeston;
    std::string fMissing;
};

size_t DifferentPixels(const vxtest::RgbImage& image, const Box& box, const std::vector<uint8>& rgb,
                       int width, int height) {
    if (box.Width() != width || box.Height() != height || box.left < 0 || box.top < 0 ||
        box.right > image.width || box.bottom > image.height)
        return size_t(width) * size_t(height);
    size_t differ = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint8* a = &image.rgb[(size_t(box.top + y) * image.width + size_t(box.left + x)) * 3];
            const uint8* b = &rgb[(size_t(y) * width + x) * 3];
            differ += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
        }
    return differ;
}

TEST(Wayland, EachWindowIsACompositorWindowAndShowsExactlyItsContent) {
    ScratchFolder folder;
    Weston weston(folder / "runtime");
    if (!weston.Missing().empty())
        GTEST_SKIP() << "no Wayland compositor to test on: " << weston.Missing();
    std::vector<short> music(44100);
    for (size_t i = 0; i < music.size(); i++)
        music[i] = short(12000 * std::sin(double(i) * (0.05 + double(i) / 2e6)) * ((i / 3000) % 2 ? 1 : 0.3));
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(folder / "tune.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                                22050, music));
    const std::string setup = "configure\nadd Bivane\nfront FFT Configure\nscreen 2\nadd Flarion\n"
                              "close FFT Configure\nplay 6\n";
    std::ofstream(folder / "headless.txt") << setup << "shot \"FFT Window\" " << folder / "before.png\n";
    vxtest::PlayerRun headless =
        vxtest::RunPlayer({{"--headless", "--script", folder / "headless.txt", folder / "tune.wav"},
                           folder / "",
                           weston.ClientEnv(),
                           "",
                           120});
    ASSERT_EQ(headless.status, 0) << headless.err;
    std::vector<uint8> before;
    int32 width = 0, height = 0;
    ASSERT_EQ(read_png_rgb24((folder / "before.png").c_str(), &before, &width, &height), B_OK);

    std::ofstream(folder / "shown.txt")
        << setup << "shot \"FFT Window\" " << folder / "shown.png\nwait 60000\n";
    vxtest::RunningPlayer player(
        {{"--script", folder / "shown.txt", folder / "tune.wav"}, folder / "", weston.ClientEnv(), "", 120});
    ASSERT_TRUE(vxtest::Within(
                    60, [&] { return std::filesystem::exists(folder / "shown.png") || !player.Running(); }) &&
                player.Running())
        << player.Stop().err;

    std::vector<Box> engine, bar;
    ASSERT_TRUE(vxtest::Within(10, [&] {
        engine = weston.WindowsTitled("FFT Window");
        bar = weston.WindowsTitled("vxplay");
        return engine.size() == 1 && bar.size() == 1;
    })) << weston.SceneGraph();
    EXPECT_TRUE(weston.WindowsTitled("FFT Configure").empty());

    // The pointer, which weston draws into its output, away in a corner.
    ASSERT_TRUE(weston.Pointer("windowfocus " + weston.OutputWindow()));
    weston.MoveTo(1270, 790);
    vxtest::RgbImage output;
    size_t differ = 0;
    EXPECT_TRUE(vxtest::Within(10,
                               [&] {
                                   engine = weston.WindowsTitled("FFT Window");
                                   differ =
                                       weston.Capture(folder / "output.xwd", &output) && engine.size() == 1
                                           ? DifferentPixels(output, engine[0], before, width, height)
                                           : before.size();
                                   return differ == 0;
                               }))
        << differ << " pixels differ from the headless picture; output window '" << weston.OutputWindow()
        << "', " << output.width << "x" << output.height << ", " << engine.size() << " engine windows";

    player.Stop();
}

} // namespace
