/*
 * Captures sound through SDL's queue rather than a callback: SDL collects what the device delivers
 * and the reader pulls it out. Open picks the device and starts capturing; after that the reader
 * asks FramesQueued how much is there, then calls Read or Skip for up to that much. fDevice stays
 * 0 until a device is open, and callers count in frames while SDL counts in bytes.
 */
#include "host/audio/capture_source.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "host/audio/sound_devices.h"

namespace vxplay {

namespace {

constexpr int kFrameBytes = 2 * int(sizeof(int16));
// SDL's own buffer between the server and its queue: about 23 ms at 44.1 kHz.
constexpr Uint16 kDeviceBufferFrames = 1024;
constexpr int32 kFallbackRate = 44100;

} // namespace

// The device is closed before SDL audio shuts down. fInitialised is tracked apart from fDevice
// because Open can fail after the start-up has succeeded.
CaptureSource::~CaptureSource() {
    if (fDevice != 0)
        SDL_CloseAudioDevice(fDevice);
    if (fInitialised)
        ShutDownSoundDevices();
}

bool CaptureSource::Open(const std::string& device, std::string& error) {
    if (!InitialiseSoundDevices(true, error))
        return false;
    fInitialised = true;
    SoundDeviceList devices = ListSoundDevices();
    std::string name = PickCaptureDevice(devices, device, error);
    if (name.empty())
        return false;

    int32 rate = kFallbackRate;
    for (int i = 0; i < int(devices.captures.size()); i++) {
        SDL_AudioSpec spec;
        // The list position doubles as SDL's capture index, so the list must keep SDL's order. A
        // device that reports no rate leaves the fallback in place.
        if (devices.captures[i] == name && SDL_GetAudioDeviceSpec(i, 1, &spec) == 0 && spec.freq > 0)
            rate = spec.freq;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kDeviceBufferFrames;
    wanted.callback = nullptr; // SDL queues what it captures; the feeder dequeues
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to our format, so a frame is a frame.
    fDevice = SDL_OpenAudioDevice(name.c_str(), 1, &wanted, &obtained, 0);
    if (fDevice == 0) {
        error = "cannot capture from '" + name + "': " + SDL_GetError();
        return false;
    }
    fName = name;
    fSampleRate = rate;
    SDL_PauseAudioDevice(fDevice, 0);
    return true;
}

int64 CaptureSource::FramesQueued() {
    return fDevice == 0 ? 0 : int64(SDL_GetQueuedAudioSize(fDevice)) / kFrameBytes;
}

void CaptureSource::Read(int16* into, int64 frames) {
    uint8* bytes = reinterpret_cast<uint8*>(into);
    int64 wanted = frames * kFrameBytes;
    int64 got = 0;
    while (got < wanted) {
        Uint32 now = SDL_DequeueAudio(fDevice, bytes + got, Uint32(wanted - got));
        if (now == 0)
            break;
        got += now;
    }
    // If the queue ran dry early, the rest of the buffer becomes silence instead of keeping old
    // values.
    std::fill(bytes + got, bytes + wanted, uint8(0));
}

void CaptureSource::Skip(int64 frames) {
    uint8 scratch[4096];
    int64 left = frames * kFrameBytes;
    while (left > 0) {
        Uint32 now = SDL_DequeueAudio(fDevice, scratch, Uint32(std::min<int64>(left, sizeof scratch)));
        if (now == 0)
            break;
        left -= now;
    }
}

bool CaptureSource::Lost() {
    return fDevice != 0 && SDL_GetAudioDeviceStatus(fDevice) == SDL_AUDIO_STOPPED;
}

} // namespace vxplay
