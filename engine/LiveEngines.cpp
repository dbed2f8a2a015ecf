#include "engine/LiveEngines.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace {

struct EngineState {
    int callsInside = 0;
    bool retired = false;
};

struct LiveEngines {
    std::mutex lock;
    std::condition_variable callLeft;
    std::unordered_map<FFTVisual*, EngineState> engines;
};

// Never destroyed: a host thread may still call in while static destruction runs.
LiveEngines& live() {
    static LiveEngines* engines = new LiveEngines;
    return *engines;
}

} // namespace

void AdmitEngine(FFTVisual* engine) {
    LiveEngines& l = live();
    std::lock_guard guard(l.lock);
    l.engines[engine] = EngineState();
}

bool EnterEngine(FFTVisual* engine) {
    LiveEngines& l = live();
    std::lock_guard guard(l.lock);
    auto it = l.engines.find(engine);
    if (it == l.engines.end() || it->second.retired)
        return false;
    it->second.callsInside++;
    return true;
}

void LeaveEngine(FFTVisual* engine) {
    LiveEngines& l = live();
    std::lock_guard guard(l.lock);
    auto it = l.engines.find(engine);
    if (it == l.engines.end())
        return;
    it->second.callsInside--;
    if (it->second.retired && it->second.callsInside == 0)
        l.callLeft.notify_all();
}

void RetireEngine(FFTVisual* engine) {
    LiveEngines& l = live();
    std::unique_lock guard(l.lock);
    auto it = l.engines.find(engine);
    if (it == l.engines.end())
        return;
    it->second.retired = true;
    l.callLeft.wait(guard, [&] { return l.engines[engine].callsInside == 0; });
    l.engines.erase(engine);
}
