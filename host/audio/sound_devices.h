// The sound devices SDL offers: listing them, picking an output by name and
// finding the capture device (a monitor of an output, or a microphone) that
// `--capture` reads.
#pragma once

#include <string>
#include <vector>

namespace vxplay {

struct SoundDeviceList {
    std::string driver; // SDL's audio driver in use
    std::vector<std::string> outputs;
    std::vector<std::string> captures; // monitors of the outputs included
    std::string defaultOutput;         // "" when SDL cannot tell
    std::string defaultCapture;
};

// [host thread, before the window server starts] Initialises SDL audio with
// the monitors of the outputs among the capture devices. `soundServer` asks
// for a sound server's driver (PulseAudio, or PipeWire), whatever
// SDL_AUDIODRIVER says: a capture of what the machine plays needs one, and
// SDL's dummy driver would capture silence. False with a message for the
// user when there is none. Pair with ShutDownSoundDevices().
bool InitialiseSoundDevices(bool soundServer, std::string& error);
void ShutDownSoundDevices();
// [host thread, with SDL audio shut down] Forgets the sound-server drivers
// InitialiseSoundDevices(true) chose, so that SDL picks its driver as usual
// again (after a look for a sound server that is not kept).
void ForgetSoundServerDrivers();

// [host thread, SDL audio initialised] The devices as SDL names them.
SoundDeviceList ListSoundDevices();

// [host thread] The capture device to open for `wanted`: the exact name of a
// capture device, or, when `wanted` is empty, the monitor of the default
// output. "" with the reason in `error` when there is no such device.
std::string PickCaptureDevice(const SoundDeviceList& devices, const std::string& wanted, std::string& error);

// [host thread] "" when `name` is an output device, else why not.
std::string CheckOutputDevice(const SoundDeviceList& devices, const std::string& name);

// [host thread] --list-devices: prints the list to standard output; answers
// the exit status.
int PrintSoundDevices();

} // namespace vxplay
