#include "host/player/job_thread.h"

namespace vxplay {

JobThread::~JobThread() {
    Join();
}

bool JobThread::Start(const char* name, const char* what, std::string& error) {
    thread_id thread = spawn_thread(&JobThread::Entry, name, B_URGENT_DISPLAY_PRIORITY, this);
    if (thread < 0 || resume_thread(thread) != B_OK) {
        error = std::string("cannot start the ") + what + " thread";
        return false;
    }
    std::lock_guard lock(fLock);
    fThread = thread;
    return true;
}

status_t JobThread::Entry(void* self) {
    static_cast<JobThread*>(self)->Loop();
    return B_OK;
}

void JobThread::Loop() {
    std::unique_lock lock(fLock);
    for (;;) {
        fChanged.wait(lock, [this] { return fExit || fJob.has_value(); });
        if (fExit)
            return;
        Job job = std::move(*fJob);
        fJob.reset();
        lock.unlock();
        FeedResult result = job();
        lock.lock();
        fResult = std::move(result);
        fChanged.notify_all();
    }
}

FeedResult JobThread::Run(Job job) {
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return fRefusing || fThread < 0 || !fBusy; });
    if (fRefusing || fThread < 0)
        return {FeedEnd::kStopped, ""};
    fBusy = true;
    fJob = std::move(job);
    fChanged.notify_all();
    fChanged.wait(lock, [this] { return fResult.has_value(); });
    FeedResult result = std::move(*fResult);
    fResult.reset();
    fBusy = false;
    fChanged.notify_all();
    return result;
}

void JobThread::Refuse() {
    std::lock_guard lock(fLock);
    fRefusing = true;
    fChanged.notify_all();
}

void JobThread::Join() {
    thread_id thread;
    {
        std::unique_lock lock(fLock);
        fRefusing = true;
        // A job posted or running is answered first: its caller is waiting.
        fChanged.wait(lock, [this] { return !fBusy; });
        fExit = true;
        thread = fThread;
        fThread = -1;
        fChanged.notify_all();
    }
    if (thread >= 0) {
        status_t ignored;
        wait_for_thread(thread, &ignored);
    }
}

} // namespace vxplay
