// An instance's table, and instances made and ended one after another: what
// the engine does each time a user drops a plug-in into a chain and takes it
// out again.

#include <unistd.h>

#include "tools/vxcheck/checks.h"
#include "tools/vxcheck/process_state.h"
#include "tools/vxcheck/report.h"
#include "tools/vxcheck/watchdog.h"

namespace vxcheck {

namespace {

// Instantiate as the engine calls it: (address of the data word, null, null,
// 0, null). A null table is answered with destroy(null, data), as the engine does.
visual_ops* Instantiate(const plugin_descriptor& d, void** data, Findings* findings) {
    *data = nullptr;
    visual_ops* ops;
    {
        PluginCall call("instantiate", "null, null, 0, null");
        ops = d.instantiate(data, nullptr, nullptr, 0, nullptr);
        if (call.Late())
            findings->Add("instantiate took longer than " + std::to_string(CallBudgetMs()) + " ms");
    }
    if (!ops) {
        findings->Add("instantiate answered null");
        PluginCall call("destroy", "null table after a failed instantiate");
        d.destroy(nullptr, *data);
    }
    return ops;
}

void Destroy(const plugin_descriptor& d, visual_ops* ops, void* data, Findings* findings) {
    PluginCall call("destroy", "the instance's table and data");
    d.destroy(ops, data);
    if (call.Late())
        findings->Add("destroy took longer than " + std::to_string(CallBudgetMs()) + " ms");
}

std::string SlotProblem(const visual_ops& t, const void* base) {
    if (t.magic != VX_VISUAL_OPS_MAGIC)
        return "magic is " + Hex32(t.magic) + ", not 'visu' (" + Hex32(VX_VISUAL_OPS_MAGIC) + ")";
    if (t.ops_version != VX_OPS_VERSION)
        return "ops_version is " + std::to_string(t.ops_version) + ", not " + std::to_string(VX_OPS_VERSION);
    if (t.filter)
        return "filter is set; only the engine's own table has an audio entry";
    if (t.reserved5 || t.reserved6 || t.reserved7)
        return "a reserved slot (5, 6 or 7) is not null";
    struct Slot {
        const char* name;
        const void* address;
        const char* whyRequired; // null: optional
    };
    const Slot slots[] = {
        {"screen_modified", reinterpret_cast<const void*>(t.screen_modified),
         "the instance is never told its cell's size and colour space"},
        {"direct", reinterpret_cast<const void*>(t.direct), "the instance draws nothing in a cell"},
        {"window_filter", reinterpret_cast<const void*>(t.window_filter),
         "the engine refuses the instance in the separate chain"},
        {"file_changed", reinterpret_cast<const void*>(t.file_changed), nullptr},
        {"configure", reinterpret_cast<const void*>(t.configure), nullptr},
        {"restart", reinterpret_cast<const void*>(t.restart), nullptr},
    };
    for (const Slot& slot : slots) {
        if (!slot.address) {
            if (slot.whyRequired)
                return std::string(slot.name) + " is null: " + slot.whyRequired;
            continue;
        }
        if (!InImage(slot.address, base))
            return std::string(slot.name) + " does not point into the image";
    }
    return {};
}

} // namespace

bool CheckTable(const CheckedImage& image, const CheckedPlugin& plugin) {
    const std::string check = plugin.label + " table";
    BeginCheck(check);
    Findings findings;
    void* data;
    visual_ops* ops = Instantiate(*plugin.descriptor, &data, &findings);
    if (!ops) {
        findings.Report(check, "");
        return false;
    }
    visual_ops table;
    std::string problem;
    if (!ReadMemory(ops, &table, sizeof(table)))
        problem = "the table points to memory that cannot be read (48 bytes on 32 bits, 88 on 64)";
    else
        problem = SlotProblem(table, image.base);
    Destroy(*plugin.descriptor, ops, data, &findings);
    if (!problem.empty())
        findings.Add(problem);
    findings.Report(check,
                    std::string("magic 'visu', version 3, screen_modified, direct and window_filter set") +
                        (table.restart ? ", restart set" : ""));
    return problem.empty() && findings.Count() == 0;
}

void CheckLifecycle(const CheckedPlugin& plugin, const CheckOptions& options) {
    const std::string check = plugin.label + " instantiate and destroy";
    BeginCheck(check);
    const plugin_descriptor& d = *plugin.descriptor;
    Findings findings;
    auto cycle = [&] {
        void* data;
        if (visual_ops* ops = Instantiate(d, &data, &findings))
            Destroy(d, ops, data, &findings);
    };
    // The first instances may start what the process keeps for good (the
    // window server's threads, caches); the measure starts after them.
    for (int i = 0; i < 5; i++)
        cycle();
    const int32_t threads = ThreadCount();
    const int64_t bytes = AllocatedBytes();
    for (int i = 0; i < options.cycles; i++)
        cycle();
    const int32_t left = WaitForThreadCount(threads, 3000);
    if (left > threads)
        findings.Add(std::to_string(left - threads) +
                     " threads still run after every instance was destroyed");
    // A little slack for what the heap's per-thread caches hold on to. What
    // an ended thread leaves is freed as its record is reaped, which a slow
    // (sanitized, loaded) process may do a moment later: a leak stays, that
    // does not, so the count is given a few seconds to settle.
    int64_t grown = AllocatedBytes() - bytes;
    for (int waited = 0; grown / options.cycles > 512 && waited < 3000; waited += 20) {
        usleep(20000);
        grown = AllocatedBytes() - bytes;
    }
    const int64_t perInstance = grown / options.cycles;
    if (perInstance > 512)
        findings.Add("destroy does not give back " + std::to_string(perInstance) + " bytes per instance (" +
                     std::to_string(grown) + " bytes after " + std::to_string(options.cycles) +
                     " instances)");
    findings.Report(check,
                    std::to_string(options.cycles) + " instances, each ended with its threads and memory");
}

} // namespace vxcheck
