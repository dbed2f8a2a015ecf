#include "engine/LiveEngines.h"

#include <atomic>
#include <mutex>

#include "platform/support/SupportDefs.h"

// Every block enters and leaves its engine, so those two are a lookup in a
// small table and one atomic step each; only admitting and retiring an
// engine take the table's mutex.
namespace {

constexpr int kSlots = 256;
constexpr uint32 kRetired = uint32(1) << 31; // the rest of a slot's state counts the calls inside

struct Slot {
    std::atomic<FFTVisual*> engine{nullptr};
    std::atomic<uint32> state{0};
};

struct LiveEngines {
    std::mutex lock;          // admitting and retiring
    std::atomic<int> used{0}; // slots ever handed out: lookups stop there
    Slot slots[kSlots];
};

// Never destroyed: a host thread may still call in while static destruction runs.
LiveEngines& live() {
    static LiveEngines* engines = new LiveEngines;
    return *engines;
}

Slot* find_slot(LiveEngines& l, const FFTVisual* engine) {
    const int used = l.used.load(std::memory_order_acquire);
    for (int i = 0; i < used; i++) {
        if (l.slots[i].engine.load(std::memory_order_acquire) == engine)
            return &l.slots[i];
    }
    return nullptr;
}

void leave(Slot* slot) {
    const uint32 before = slot->state.fetch_sub(1);
    if (before == (kRetired | 1))
        slot->state.notify_all();
}

} // namespace

void AdmitEngine(FFTVisual* engine) {
    LiveEngines& l = live();
    std::lock_guard guard(l.lock);
    int used = l.used.load(std::memory_order_relaxed);
    Slot* slot = nullptr;
    for (int i = 0; i < used && !slot; i++) {
        if (!l.slots[i].engine.load(std::memory_order_relaxed))
            slot = &l.slots[i];
    }
    if (!slot) {
        // More engines alive at once than slots: the newest one is refused
        // every call, as a retired one is, rather than tracked unsafely.
        if (used == kSlots)
            return;
        slot = &l.slots[used];
        l.used.store(used + 1, std::memory_order_release);
    }
    // Not a plain store: a call that looked the slot up for an engine that
    // was retired may still be counted in, and it leaves on its own.
    slot->state.fetch_and(~kRetired);
    slot->engine.store(engine, std::memory_order_release);
}

bool EnterEngine(FFTVisual* engine) {
    Slot* slot = find_slot(live(), engine);
    if (!slot)
        return false;
    const uint32 before = slot->state.fetch_add(1);
    // Checked after counting the call in, so that RetireEngine either sees
    // the call or the call sees the retirement.
    if ((before & kRetired) || slot->engine.load() != engine) {
        leave(slot);
        return false;
    }
    return true;
}

void LeaveEngine(FFTVisual* engine) {
    if (Slot* slot = find_slot(live(), engine))
        leave(slot);
}

void RetireEngine(FFTVisual* engine) {
    LiveEngines& l = live();
    Slot* slot;
    uint32 state;
    {
        std::lock_guard guard(l.lock);
        slot = find_slot(l, engine);
        if (!slot)
            return;
        state = slot->state.fetch_or(kRetired) | kRetired;
    }
    // Without the mutex: other engines may come and go meanwhile, and the
    // slot stays this engine's until it is cleared below.
    while (state != kRetired) {
        slot->state.wait(state);
        state = slot->state.load();
    }
    std::lock_guard guard(l.lock);
    slot->engine.store(nullptr);
}
