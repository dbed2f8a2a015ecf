// Sound captured from a device of the sound server (by default the monitor of
// the default output: whatever the machine plays), as 16-bit stereo.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

namespace vxplay {

class CaptureSource {
public:
    CaptureSource() = default;
    // [host thread] Closes the device and shuts SDL audio down again.
    ~CaptureSource();
    CaptureSource(const CaptureSource&) = delete;
    CaptureSource& operator=(const CaptureSource&) = delete;

    // [host thread, before the window server starts: SDL's start-up is not
    // thread safe] Connects to the sound server and opens `device` (a capture
    // device's name; "" for the monitor of the default output) at its own
    // rate; capturing starts at once. False with one line for the user when
    // there is no sound server or no such device.
    bool Open(const std::string& device, std::string& error);

    // [any thread] What was opened.
    const std::string& DeviceName() const { return fName; }
    int32 SampleRate() const { return fSampleRate; }

    // [feeder thread] Whole frames captured and not read yet. Never blocks
    // beyond SDL's device lock; SDL's own thread keeps capturing meanwhile.
    int64 FramesQueued();
    // [feeder thread] Takes the oldest `frames` frames (interleaved left,
    // right) into `into`, which holds 2 * frames values; only after
    // FramesQueued() said they are there.
    void Read(int16* into, int64 frames);
    // [feeder thread] Throws the oldest `frames` frames away.
    void Skip(int64 frames);
    // [any thread] True once the device or the sound server has gone away.
    bool Lost();

private:
    bool fInitialised = false;
    uint32 fDevice = 0;
    std::string fName;
    int32 fSampleRate = 0;
};

} // namespace vxplay
