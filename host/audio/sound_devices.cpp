/*
 * Brings SDL audio up, copies the device names it offers into plain strings and chooses among them
 * by name. InitialiseSoundDevices() has to succeed before ListSoundDevices() is called; the list
 * it answers owns its strings, so the picking and checking functions work on it without calling
 * SDL. Failures come back as one line of text for the user, through `error` or as the result.
 */
#include "host/audio/sound_devices.h"

#include <SDL.h>

#include <cstdio>

#include "host/audio/quiet_sound_libraries.h"
#include "host/audio/sound_server_probe.h"
#include "host/vxplay/player.h"

namespace vxplay {

namespace {

// Both speak to the sound server; PipeWire's own driver is tried second, for
// machines that run PipeWire without its PulseAudio server.
constexpr const char* kSoundServerDrivers = "pulseaudio,pipewire";

constexpr const char* kNoOutputs = "the sound server (PulseAudio) has no output device (no sink)";

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& each : names)
        if (each == name)
            return true;
    return false;
}

std::vector<std::string> DeviceNames(int capture) {
    std::vector<std::string> names;
    int count = SDL_GetNumAudioDevices(capture);
    // SDL answers -1 when it cannot give a list, and the loop then does not run. A device without
    // a name is left out, so the result can be shorter than the count.
    for (int i = 0; i < count; i++)
        if (const char* name = SDL_GetAudioDeviceName(i, capture))
            names.emplace_back(name);
    return names;
}

std::string DefaultDevice(int capture) {
    char* name = nullptr;
    SDL_AudioSpec spec;
    if (SDL_GetDefaultAudioInfo(&name, &spec, capture) != 0 || name == nullptr)
        return "";
    // SDL allocates the name for the caller, so it is copied and then released with SDL_free().
    std::string result = name;
    SDL_free(name);
    return result;
}

void PrintList(const char* heading, const std::vector<std::string>& names, const std::string& standard) {
    std::printf("%s\n", heading);
    if (names.empty())
        std::printf("  (none)\n");
    for (const std::string& name : names)
        std::printf("  %s%s\n", name.c_str(), name == standard ? "  (default)" : "");
}

} // namespace

bool InitialiseSoundDevices(bool soundServer, std::string& error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Hints are read while the audio driver starts, so they are set before SDL_InitSubSystem().
    // Without this one the monitors are not listed as capture devices, and PickCaptureDevice()
    // finds none for the default output.
    SDL_SetHint(SDL_HINT_AUDIO_INCLUDE_MONITORS, "1");
    QuietSoundLibraries();
    // Override priority makes the hint win over the SDL_AUDIODRIVER environment variable, which a
    // plain SDL_SetHint() would not.
    if (soundServer)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, kSoundServerDrivers, SDL_HINT_OVERRIDE);
    // This has to come before SDL_InitSubSystem(), which must not start on a server without a
    // sink. Only NoOutputs stops here; with NoServer SDL still tries its drivers and reports the
    // failure itself.
    if (ProbeSoundServer() == SoundServerState::NoOutputs) {
        error = soundServer ? std::string(kNoOutputs) + ", so there is no output to capture from"
                            : std::string(kNoOutputs);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = soundServer
                    ? std::string("no sound server answers here (PulseAudio or PipeWire), so there is "
                                  "nothing to capture (SDL: ") +
                          SDL_GetError() + ")"
                    : std::string("no sound devices here (SDL: ") + SDL_GetError() + ")";
        return false;
    }
    return true;
}

void ShutDownSoundDevices() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void ForgetSoundServerDrivers() {
    // Resetting, unlike setting an empty hint, brings back what the environment variable says.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

SoundDeviceList ListSoundDevices() {
    SoundDeviceList devices;
    if (const char* driver = SDL_GetCurrentAudioDriver())
        devices.driver = driver;
    devices.outputs = DeviceNames(0);
    devices.captures = DeviceNames(1);
    devices.defaultOutput = DefaultDevice(0);
    devices.defaultCapture = DefaultDevice(1);
    return devices;
}

std::string PickCaptureDevice(const SoundDeviceList& devices, const std::string& wanted, std::string& error) {
    // A name the user gave must match exactly; there is no fallback to the default output's
    // monitor, so a misspelt name is an error rather than a capture of something else.
    if (!wanted.empty()) {
        if (Contains(devices.captures, wanted))
            return wanted;
        error = "there is no capture device '" + wanted + "' (vxplay --list-devices lists them)";
        return "";
    }
    if (devices.defaultOutput.empty()) {
        error = "the sound server names no default output to capture from; name a capture device "
                "(vxplay --list-devices lists them)";
        return "";
    }
    // PulseAudio calls a sink's monitor "Monitor of <sink>"; a translated
    // server still puts the sink's name in it.
    std::string monitor = "Monitor of " + devices.defaultOutput;
    if (Contains(devices.captures, monitor))
        return monitor;
    // With the default output "Speakers", a capture device "Moniteur de Speakers" fails the exact
    // test above but is found here. The first name in SDL's order that contains the output's name
    // wins.
    for (const std::string& name : devices.captures)
        if (name.find(devices.defaultOutput) != std::string::npos)
            return name;
    error = "the default output '" + devices.defaultOutput +
            "' has no monitor among the capture devices; name one (vxplay --list-devices lists them)";
    return "";
}

std::string CheckOutputDevice(const SoundDeviceList& devices, const std::string& name) {
    if (Contains(devices.outputs, name))
        return "";
    return "there is no output device '" + name + "' (vxplay --list-devices lists them)";
}

int PrintSoundDevices() {
    std::string error;
    if (!InitialiseSoundDevices(false, error)) {
        std::fprintf(stderr, "vxplay: %s\n", error.c_str());
        return kExitBadInput;
    }
    SoundDeviceList devices = ListSoundDevices();
    // The list holds copies, so SDL audio can be shut down before anything is printed.
    ShutDownSoundDevices();
    std::printf("sound driver: %s\n", devices.driver.c_str());
    PrintList("output devices (--output NAME):", devices.outputs, devices.defaultOutput);
    PrintList("capture devices (--capture NAME):", devices.captures, devices.defaultCapture);
    return kExitOk;
}

} // namespace vxplay
