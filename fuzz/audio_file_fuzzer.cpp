// The player's file reader on any bytes: a file it takes yields whole stereo
// frames at a rate above 0; one it refuses gets one message that names it, and
// nothing decoded. Kept thin: only the reader's public call.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/temp_file.h"
#include "host/audio/audio_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::TempFolder() + "/song";
    fuzz::WriteFile(path, data, size);
    vxplay::DecodedAudio audio;
    std::string error;
    if (vxplay::DecodeAudioFile(path, audio, error)) {
        FUZZ_CHECK(error.empty(), "success with the message '%s'", error.c_str());
        FUZZ_CHECK(audio.sampleRate > 0, "rate %d", int(audio.sampleRate));
        FUZZ_CHECK(audio.samples.size() % 2 == 0, "%zu values: no whole stereo frames", audio.samples.size());
    } else {
        FUZZ_CHECK(audio.samples.empty(), "refused with %zu values kept", audio.samples.size());
        FUZZ_CHECK(error.find("'" + path + "'") != std::string::npos, "message '%s' does not name the file",
                   error.c_str());
        FUZZ_CHECK(error.find('\n') == std::string::npos, "message '%s' is more than one line",
                   error.c_str());
    }
    return 0;
}
