// The soak's visual plug-in: it draws nothing but keeps the books. Each
// instance stays in memory after destroy, marked dead, so that a second
// destroy or a call on a destroyed instance is counted, not a crash. It
// answers 0, B_TIMED_OUT and -1 at random, as often as the ledger says.

#include <atomic>
#include <cstdint>
#include <random>

#include "interface/plugin_interface.h"
#include "platform/support/Errors.h"
#include "platform/support/Rect.h"
#include "tests/soak/soak_ledger.h"

namespace {

using Instance = SoakInstance;

Instance* Alive(void* data) {
    Instance* instance = static_cast<Instance*>(data);
    if (!instance->alive.load())
        soak_ledger()->calledAfterDestroy++;
    return instance;
}

void SeeBlock(const short* samples, int32_t count) {
    if (count < 2)
        return;
    const int64_t block = int64_t(uint16_t(samples[0])) | (int64_t(uint16_t(samples[1])) << 16);
    SoakLedger* ledger = soak_ledger();
    int64_t highest = ledger->highestBlock.load();
    while (block > highest) {
        if (ledger->highestBlock.compare_exchange_weak(highest, block)) {
            ledger->blocksSeen++;
            break;
        }
    }
}

// One draw from a sequence every thread shares (splitmix64). Not thread-local
// storage: in a loaded image ThreadSanitizer takes the loader's freeing of an
// ended thread's block for a race.
uint64_t NextDraw() {
    static const uint64_t seed = std::random_device{}();
    static std::atomic<uint64_t> counter{0};
    uint64_t z = seed + 0x9e3779b97f4a7c15ull * (counter.fetch_add(1, std::memory_order_relaxed) + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

int32_t RandomAnswer() {
    SoakLedger* ledger = soak_ledger();
    const int32_t roll = int32_t(NextDraw() % 1000);
    if (roll < ledger->failurePerMille.load()) {
        ledger->answeredFailure++;
        return B_ERROR;
    }
    if (roll < ledger->failurePerMille.load() + ledger->timedOutPerMille.load()) {
        ledger->answeredTimedOut++;
        return B_TIMED_OUT;
    }
    return B_OK;
}

extern "C" {

void FileChanged(void* data, char*) {
    Alive(data);
}

int32_t ScreenModified(void* data, BRect, color_space, mini_screen, int32_t) {
    Alive(data);
    soak_ledger()->screenModified++;
    return 0;
}

void Restart(void* data, void*, int32_t) {
    Alive(data);
}

int32_t WindowFilter(void* data, const short* samples, const short*, int32_t count, void*) {
    Alive(data);
    soak_ledger()->windowCalls++;
    SeeBlock(samples, count);
    return RandomAnswer();
}

int32_t Direct(void* data, void*, const short* samples, const short*, int32_t count, void*) {
    Alive(data);
    soak_ledger()->directCalls++;
    SeeBlock(samples, count);
    return RandomAnswer();
}

visual_ops gOps = {
    VX_VISUAL_OPS_MAGIC, VX_OPS_VERSION, FileChanged,  nullptr, nullptr, nullptr, nullptr, nullptr,
    ScreenModified,      Restart,        WindowFilter, Direct};

visual_ops* Instantiate(void** data, const char*, const char*, uint32_t, plugin_info*) {
    Instance* instance = new Instance;
    std::atomic<SoakInstance*>& list = soak_ledger()->instances;
    instance->next = list.load();
    while (!list.compare_exchange_weak(instance->next, instance)) {
    }
    *data = instance;
    soak_ledger()->instantiated++;
    return &gOps;
}

void Destroy(visual_ops*, void* data) {
    Instance* instance = static_cast<Instance*>(data);
    if (!instance || !instance->alive.exchange(false)) {
        soak_ledger()->destroyedTwice++;
        return;
    }
    soak_ledger()->destroyed++;
}

plugin_descriptor gDescriptor = {VX_PLUGIN_DESCRIPTOR_MAGIC,
                                 VX_DESCRIPTOR_VERSION,
                                 "fft-soak",
                                 VX_PLUGIN_VERSION,
                                 VX_VISUAL_PLUGIN_FLAG,
                                 "Soak",
                                 "The soak test's plug-in\nno contact\n",
                                 nullptr,
                                 nullptr,
                                 Instantiate,
                                 Destroy};
plugin_descriptor* gList[] = {&gDescriptor, nullptr};

__attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {
    return gList;
}

} // extern "C"

} // namespace

int main() {
    return 0;
}
