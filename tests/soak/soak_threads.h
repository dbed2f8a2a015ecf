// The soak's threads say what they are doing, so that the watchdog can print
// every thread's state when progress stops.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace soak {

class ThreadStates {
public:
    // [any thread] The slot of a named thread; lives as long as this object.
    int Register(const std::string& name);
    // [that thread] What it does now ("filter, 4096 frames").
    void Set(int slot, const std::string& step);
    // [any thread] One line per soak thread, then one per thread of the
    // process with its kernel state and wait channel.
    std::string Describe();

private:
    struct State {
        std::string name, step;
        int64_t since = 0;
    };
    std::mutex fLock;
    std::vector<State> fStates;
};

int64_t NowMicroseconds();

} // namespace soak
