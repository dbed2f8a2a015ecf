// The feeders' job thread: one thread that runs the jobs the host thread
// hands it, one at a time, each while its caller waits for the result. Jobs
// run there so that the engine is never called from the host thread nor from
// a sound callback.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "host/player/playback.h"
#include "platform/kernel/OS.h"

namespace vxplay {

class JobThread {
public:
    using Job = std::function<FeedResult()>;

    JobThread() = default;
    // [host thread] Ends the thread (see Join).
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // [host thread] Spawns the thread `name`. False with "cannot start the
    // `what` thread" in `error` if it cannot.
    bool Start(const char* name, const char* what, std::string& error);

    // [any thread but the job thread] Runs `job` there and returns its result;
    // blocks meanwhile. A job already running (another caller's) is waited
    // for first, so jobs never overlap nor lose their results. kStopped at once
    // before Start, after Refuse, or when refused while waiting its turn.
    FeedResult Run(Job job);

    // [any thread] Every later Run answers kStopped; the job in progress is
    // not interrupted (its owner tells it to end). Never blocks on a job.
    void Refuse();

    // [host thread] Refuses later jobs, waits for the one in progress to
    // return and ends the thread. The owner calls it before tearing down what
    // its jobs use.
    void Join();

private:
    static status_t Entry(void* self);
    void Loop();

    std::mutex fLock;
    std::condition_variable fChanged;
    thread_id fThread = -1;
    bool fBusy = false; // a caller's job is posted, running or its result not yet taken
    std::optional<Job> fJob;
    std::optional<FeedResult> fResult;
    bool fRefusing = false;
    bool fExit = false;
};

} // namespace vxplay
