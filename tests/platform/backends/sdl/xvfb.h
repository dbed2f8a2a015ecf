// A private X server for tests that need a display, and X screenshots of one
// window (xwd, read back here without any image tool).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vxtest {

// The program's full path found on PATH, or "".
inline std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return "";
}

// Xvfb on a display number of its own choosing, stopped with the object.
class Xvfb {
public:
    // Starts one with a 24-bit screen of this size; Display() is "" when it
    // could not be started (Error() says why).
    Xvfb(int width, int height) {
        std::string program = FindProgram("Xvfb");
        if (program.empty()) {
            fError = "Xvfb is not installed";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            fError = "no pipe";
            return;
        }
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        fPid = fork();
        if (fPid == 0) {
            // The server goes with the test, even one that aborts.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                  "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        while (poll(&wait, 1, 20000) == 1) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            fError = "Xvfb did not start";
            return;
        }
        fDisplay = ":" + number;
    }
    ~Xvfb() {
        if (fPid > 0) {
            kill(fPid, SIGTERM);
            int status;
            waitpid(fPid, &status, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& Display() const { return fDisplay; }
    const std::string& Error() const { return fError; }

private:
    pid_t fPid = -1;
    std::string fDisplay;
    std::string fError;
};

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // packed R, G, B rows
};

// Reads an XWD file of a 24- or 32-bit TrueColor or DirectColor ZPixmap
// (what xwd writes for a window on Xvfb's 24-bit screen; DirectColor values
// go through the colour map saved with it). False when it is anything else.
inline bool ReadXwd(const std::string& path, RgbImage* image) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto word = [&](size_t index) -> uint32_t {
        size_t at = index * 4;
        if (at + 4 > data.size())
            return 0;
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
               data[at + 3];
    };
    uint32_t headerSize = word(0), version = word(1), format = word(2), width = word(4), height = word(5);
    uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12), visualClass = word(13);
    uint32_t redMask = word(14), greenMask = word(15), blueMask = word(16), colours = word(19);
    const uint32_t kZPixmap = 2, kTrueColor = 4, kDirectColor = 5;
    if (version != 7 || format != kZPixmap || (visualClass != kTrueColor && visualClass != kDirectColor) ||
        (bitsPerPixel != 32 && bitsPerPixel != 24))
        return false;
    // Colour map entries: pixel, then 16-bit red, green, blue, flags, pad.
    std::vector<uint8_t> ramps[3];
    if (visualClass == kDirectColor) {
        if (colours < 256 || size_t(headerSize) + size_t(colours) * 12 > data.size())
            return false;
        for (int c = 0; c < 3; c++)
            ramps[c].resize(256);
        for (uint32_t i = 0; i < 256; i++) {
            const uint8_t* entry = &data[headerSize + size_t(i) * 12];
            for (int c = 0; c < 3; c++)
                ramps[c][i] = entry[4 + 2 * c]; // the top byte of each 16-bit level
        }
    }
    size_t pixels = size_t(headerSize) + size_t(colours) * 12;
    if (pixels + size_t(bytesPerLine) * height > data.size())
        return false;
    auto channel = [](uint32_t value, uint32_t mask) {
        int shift = 0;
        while (mask != 0 && !(mask & 1)) {
            mask >>= 1;
            shift++;
        }
        return uint8_t((value >> shift) & 0xff);
    };
    image->width = int(width);
    image->height = int(height);
    image->rgb.resize(size_t(width) * height * 3);
    const uint32_t bytes = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            const uint8_t* p = &data[pixels + size_t(y) * bytesPerLine + size_t(x) * bytes];
            uint32_t value = 0;
            for (uint32_t b = 0; b < bytes; b++)
                value |= byteOrder == 0 ? uint32_t(p[b]) << (8 * b) : uint32_t(p[b]) << (8 * (bytes - 1 - b));
            uint8_t* out = &image->rgb[(size_t(y) * width + x) * 3];
            out[0] = channel(value, redMask);
            out[1] = channel(value, greenMask);
            out[2] = channel(value, blueMask);
            if (visualClass == kDirectColor) {
                for (int c = 0; c < 3; c++)
                    out[c] = ramps[c][out[c]];
            }
        }
    }
    return true;
}

// Captures the window named `name` on `display` with xwd into `image`.
inline bool CaptureWindow(const std::string& display, const std::string& name, const std::string& scratch,
                          RgbImage* image, std::string* error) {
    std::string xwd = FindProgram("xwd");
    if (xwd.empty()) {
        *error = "xwd is not installed";
        return false;
    }
    std::string command = "'" + xwd + "' -display " + display + " -name '" + name +
                          "' -silent -nobdrs -out '" + scratch + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        *error = "xwd failed: " + command;
        return false;
    }
    if (!ReadXwd(scratch, image)) {
        *error = "cannot read " + scratch;
        return false;
    }
    return true;
}

} // namespace vxtest
