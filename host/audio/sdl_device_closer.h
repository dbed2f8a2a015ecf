// Closes SDL audio devices on a thread of its own. SDL's audio thread waits
// two buffers for the sound to drain before a device closes (at 8192 frames,
// about 370 ms, and seen to take seconds), which a pause key or a seek must
// not wait for.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/kernel/OS.h"

namespace vxplay {

class SdlDeviceCloser {
public:
    SdlDeviceCloser() = default;
    // [host thread] Finish().
    ~SdlDeviceCloser();
    SdlDeviceCloser(const SdlDeviceCloser&) = delete;
    SdlDeviceCloser& operator=(const SdlDeviceCloser&) = delete;

    // [any thread] Pauses `device` (its callback is not called again once
    // this returns) and closes it soon on the thread "sound closer", started
    // with the first device. Never waits for the sound to drain; closes at
    // once if the thread cannot be started.
    void Close(uint32 device);

    // [host thread] Waits until every device handed over is closed and ends
    // the thread; later devices are closed at once.
    void Finish();

    // [any thread] Devices handed over and not closed yet.
    size_t Pending() const;

    // [any thread but the closer's] Waits until every device handed over is
    // closed: drivers with a single device (SDL's dummy and disk ones) open
    // no other one meanwhile.
    void WaitUntilClosed();

private:
    static status_t ThreadEntry(void* self);
    void Loop();

    mutable std::mutex fLock;
    std::condition_variable fWake;
    std::vector<uint32> fDevices; // waiting to be closed
    size_t fClosing = 0;          // being closed now
    bool fQuitting = false;
    thread_id fThread = -1;
};

} // namespace vxplay
