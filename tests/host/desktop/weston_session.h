// A private Wayland compositor for tests: weston on its headless backend
// (pixman renderer, no X server, no hardware), with the test tree's seat
// module (weston_test_seat.c) giving it a pointer and a keyboard that the
// test drives, and pictures of its output taken exactly as it composed them.
// Windows are found by title in weston's scene graph (weston-debug).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/host/desktop/desktop_session.h"

namespace vxtest {

// A window's place on the output; right and bottom exclusive.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class WestonSession {
public:
    // Starts weston with its Wayland socket, control FIFO and log in
    // `runtime` (made, private); Missing() says why it could not.
    WestonSession(const std::filesystem::path& runtime, int width, int height) : fRuntime(runtime) {
        const std::string module = VX_WESTON_TEST_SEAT;
        if (module.empty()) {
            fMissing = "libweston-10-dev was not installed when the tests were built";
            return;
        }
        for (const char* tool : {"weston", "weston-debug"}) {
            if (FindProgram(tool).empty()) {
                fMissing = std::string(tool) + " is not installed";
                return;
            }
        }
        std::filesystem::create_directories(runtime);
        chmod(runtime.c_str(), 0700);
        fControl = runtime / "control";
        if (mkfifo(fControl.c_str(), 0600) != 0) {
            fMissing = "no FIFO for the compositor's input";
            return;
        }
        fSocket = "vx-wayland-" + std::to_string(getpid());
        fWeston.reset(
            new Background({FindProgram("weston"), "--backend=headless-backend.so", "--use-pixman",
                            "--socket=" + fSocket, "--width=" + std::to_string(width),
                            "--height=" + std::to_string(height), "--debug", "--idle-time=0", "--no-config",
                            "--modules=" + module, "--log=" + (runtime / "weston.log").string()},
                           {{"XDG_RUNTIME_DIR", runtime.string()},
                            {"VX_WESTON_CONTROL", fControl.string()},
                            {"WAYLAND_DISPLAY", ""},
                            {"DISPLAY", ""}}));
        if (!Within(20, [&] { return SceneGraph().find("Output 0") != std::string::npos; }))
            fMissing = "weston did not start: " + Log();
    }
    // Why the compositor cannot be used, or "".
    const std::string& Missing() const { return fMissing; }

    // The environment of a Wayland client of this compositor alone: SDL's
    // Wayland driver, no X display, SDL's dummy sound device.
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
        Shell("WAYLAND_DISPLAY=" + fSocket + " XDG_RUNTIME_DIR='" + fRuntime.string() +
                  "' timeout 5 weston-debug scene-graph 2>/dev/null",
              &out);
        return out;
    }
    // Where each top-level window of vxplay titled `title` lies.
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

    // Input, as the seat module takes it: "motion X Y", "button left",
    // "buttondown left", "key space", "keydown Super_L"... one per line.
    bool Send(const std::string& lines) const {
        const int fd = open(fControl.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = write(fd, lines.data(), lines.size()) == ssize_t(lines.size());
        close(fd);
        return written;
    }
    bool MoveTo(int x, int y) const {
        return Send("motion " + std::to_string(x) + " " + std::to_string(y) + "\n");
    }
    bool Click(int x, int y) const { return MoveTo(x, y) && Send("button left\n"); }
    bool Key(const std::string& name) const { return Send("key " + name + "\n"); }
    // A drag with the left button, as a hand makes it: the client answers
    // the press (a title bar asks the compositor to move its window) before
    // the pointer goes on.
    bool Drag(int fromX, int fromY, int toX, int toY) const {
        if (!MoveTo(fromX, fromY) || !Send("buttondown left\n"))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int step = 1; step <= 4; step++)
            MoveTo(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return Send("buttonup left\n");
    }

    // What the output shows: its last composition, pixel for pixel. The
    // input sent before it has been carried out once it is there.
    bool Capture(RgbImage* image) {
        const std::filesystem::path path = fRuntime / ("output-" + std::to_string(fShots++) + ".ppm");
        if (!Send("shot " + path.string() + "\n") ||
            !Within(10, [&] { return std::filesystem::exists(path); }))
            return false;
        const bool read = ReadPpm(path, image);
        std::filesystem::remove(path);
        return read;
    }

    // The compositor's log (why it did not start, or what the seat could not
    // carry out).
    std::string Log() const {
        std::ifstream in(fRuntime / "weston.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    static bool ReadPpm(const std::filesystem::path& path, RgbImage* image) {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int maximum = 0;
        if (!(in >> magic >> image->width >> image->height >> maximum) || magic != "P6" || maximum != 255 ||
            image->width <= 0 || image->height <= 0)
            return false;
        in.get();
        image->rgb.resize(size_t(image->width) * size_t(image->height) * 3);
        return bool(in.read(reinterpret_cast<char*>(image->rgb.data()), std::streamsize(image->rgb.size())));
    }

    std::filesystem::path fRuntime, fControl;
    std::string fSocket;
    std::unique_ptr<Background> fWeston;
    std::string fMissing;
    int fShots = 0;
};

} // namespace vxtest
