// Quitting waits for every window's thread, and a plug-in whose call never
// returns (an instantiate that hangs) holds its window's thread for ever. A
// player that cannot quit is worse than one that leaves a plug-in behind, so
// the quitting gets a deadline.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vxplay {

// How long quitting may take before the player ends without waiting.
inline constexpr int kQuitSeconds = 15;

class QuitDeadline {
public:
    // [host thread] From now on, unless destroyed within kQuitSeconds, the
    // process says so in one line and ends with `status` (1 when 0: it did
    // not end as it should).
    explicit QuitDeadline(int status);
    // Quitting is done: the deadline is called off.
    ~QuitDeadline();
    QuitDeadline(const QuitDeadline&) = delete;
    QuitDeadline& operator=(const QuitDeadline&) = delete;

private:
    std::mutex fLock;
    std::condition_variable fDone;
    bool fFinished = false;
    std::thread fWatch;
};

} // namespace vxplay
