// vxpeer: the baselines of the player script (./vx bench --player), as a
// program of their own so that each runs in a process by itself, as vxplay
// does, and the script can time it from outside.
//
//   vxpeer scope RAW [--pace]    lv_scope draws every 1024-frame block of RAW
//                                (interleaved 16-bit stereo, 44.1 kHz) into a
//                                640 x 480 RGB32 picture, its sample pool at
//                                real-time size; --pace: 43 blocks a second
//   vxpeer forkjoin N BLOCKS     a raw-futex fork and join of N threads, once
//                                per block, 43 blocks a second
//
// Prints the blocks done and the seconds spent in them (wall time, start-up
// left out) on one line: "blocks 430 seconds 0.0123".
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/futex_frames.h"
#include "bench/lv_scope.h"
#include "bench/pace_clock.h"

namespace {

constexpr int32 kFramesPerBlock = 1024;
constexpr int64_t kBlockNanoseconds = 1000000000 / 43;

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

int Usage() {
    fprintf(stderr, "usage: vxpeer scope RAW [--pace] | vxpeer forkjoin THREADS BLOCKS\n");
    return 2;
}

int Scope(const char* path, bool paced) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fprintf(stderr, "vxpeer: cannot read '%s'\n", path);
        return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t blockValues = 2 * kFramesPerBlock;
    const size_t blocks = bytes.size() / (blockValues * sizeof(int16));
    if (blocks == 0) {
        fprintf(stderr, "vxpeer: '%s' holds less than one block\n", path);
        return 1;
    }
    std::vector<int16> samples(blocks * blockValues);
    memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16));
    LvScope scope(640, 480, kRealTimePoolBlocks);
    if (!scope.Valid()) {
        fprintf(stderr, "vxpeer: %s\n", scope.Error().c_str());
        return 1;
    }
    timespec tick{};
    clock_gettime(CLOCK_MONOTONIC, &tick);
    double spent = 0;
    for (size_t i = 0; i < blocks; i++) {
        const double start = Now();
        scope.Draw(samples.data() + i * blockValues, blockValues);
        spent += Now() - start;
        if (paced)
            sleep_until_next_tick(tick, kBlockNanoseconds);
    }
    printf("blocks %zu seconds %.6f\n", blocks, spent);
    return 0;
}

int ForkJoin(int32 threads, int64_t blocks) {
    FutexFrames frames(threads);
    timespec tick{};
    clock_gettime(CLOCK_MONOTONIC, &tick);
    double spent = 0;
    for (int64_t i = 0; i < blocks; i++) {
        const double start = Now();
        frames.Frame();
        spent += Now() - start;
        sleep_until_next_tick(tick, kBlockNanoseconds);
    }
    printf("blocks %lld seconds %.6f\n", static_cast<long long>(blocks), spent);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "scope") == 0)
        return Scope(argv[2], argc >= 4 && strcmp(argv[3], "--pace") == 0);
    if (argc == 4 && strcmp(argv[1], "forkjoin") == 0) {
        const int threads = atoi(argv[2]);
        const long long blocks = atoll(argv[3]);
        if (threads < 1 || threads > 256 || blocks < 1)
            return Usage();
        return ForkJoin(threads, blocks);
    }
    return Usage();
}
