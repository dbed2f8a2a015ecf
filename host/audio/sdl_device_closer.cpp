/*
 * Takes SDL audio devices off their owners' hands and closes them on one background thread, so
 * that callers do not sit through SDL's drain. Close() pauses a device and queues it under fLock,
 * starting the thread when none runs; Loop() takes the queue and closes what it held. fWake serves
 * both directions: it tells the loop of new devices or quitting, and tells waiters that a batch is
 * finished.
 */
#include "host/audio/sdl_device_closer.h"

#include <SDL.h>

namespace vxplay {

SdlDeviceCloser::~SdlDeviceCloser() {
    Finish();
}

void SdlDeviceCloser::Finish() {
    {
        std::lock_guard lock(fLock);
        fQuitting = true;
        fWake.notify_all();
    }
    if (fThread >= 0) {
        status_t ignored;
        wait_for_thread(fThread, &ignored);
        fThread = -1;
    }
}

void SdlDeviceCloser::Close(uint32 device) {
    if (device == 0)
        return;
    // Under the device's lock: the callback is not running and is not called
    // again, so its owner's state is its own from here on.
    SDL_PauseAudioDevice(device, 1);
    {
        std::lock_guard lock(fLock);
        if (fThread < 0 && !fQuitting) {
            fThread = spawn_thread(&SdlDeviceCloser::ThreadEntry, "sound closer", B_NORMAL_PRIORITY, this);
            if (fThread >= 0 && resume_thread(fThread) != B_OK)
                fThread = -1;
        }
        if (fThread >= 0 && !fQuitting) {
            fDevices.push_back(device);
            fWake.notify_all();
            return;
        }
    }
    SDL_CloseAudioDevice(device);
}

size_t SdlDeviceCloser::Pending() const {
    std::lock_guard lock(fLock);
    return fDevices.size() + fClosing;
}

void SdlDeviceCloser::WaitUntilClosed() {
    std::unique_lock lock(fLock);
    fWake.wait(lock, [this] { return fThread < 0 || (fDevices.empty() && fClosing == 0); });
}

status_t SdlDeviceCloser::ThreadEntry(void* self) {
    static_cast<SdlDeviceCloser*>(self)->Loop();
    return B_OK;
}

void SdlDeviceCloser::Loop() {
    std::unique_lock lock(fLock);
    for (;;) {
        fWake.wait(lock, [this] { return fQuitting || !fDevices.empty(); });
        // Quitting alone does not end the loop: devices queued before Finish() are still closed,
        // and the thread returns once the list is empty.
        if (fDevices.empty())
            return;
        std::vector<uint32> devices;
        devices.swap(fDevices);
        // The list is empty from here on, so this count keeps the batch visible to Pending() and
        // WaitUntilClosed() while the lock is released for the slow closing.
        fClosing = devices.size();
        lock.unlock();
        for (uint32 device : devices)
            SDL_CloseAudioDevice(device);
        lock.lock();
        fClosing = 0;
        fWake.notify_all();
    }
}

} // namespace vxplay
