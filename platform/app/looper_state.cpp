// The looper registry and the looper's lock.

#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "platform/app/looper_private.h"

namespace {

struct LooperRegistry {
    // Shared for look-ups: every Lock() looks its looper up here, and 64
    // render threads locking their own plug-in windows at once would queue
    // on one exclusive lock. Exclusive only to add or remove a looper.
    std::shared_mutex lock;
    std::unordered_map<const BLooper*, std::shared_ptr<LooperState>> loopers;
};

LooperRegistry& registry() {
    static LooperRegistry* instance = new LooperRegistry;
    return *instance;
}

std::string sem_name(const BLooper* looper, const char* what) {
    return std::string(looper->Name()) + " " + what;
}

} // namespace

LooperState::LooperState(BLooper* owner)
    : looper(owner), lockSem(create_sem(1, sem_name(owner, "lock").c_str())),
      queueSem(create_sem(0, sem_name(owner, "queue").c_str())) {}

// The semaphores go with the looper (~BLooper), not with the last reference
// to its state: waiters hold references while they wait on them.
LooperState::~LooperState() = default;

status_t LooperState::Lock(bigtime_t timeout) {
    const thread_id me = find_thread(nullptr);
    if (owner.load() == me) {
        depth.fetch_add(1);
        return B_OK;
    }
    status_t status = timeout == B_INFINITE_TIMEOUT
                          ? acquire_sem(lockSem)
                          : acquire_sem_etc(lockSem, 1, B_RELATIVE_TIMEOUT, timeout);
    if (status == B_WOULD_BLOCK || status == B_TIMED_OUT)
        return B_TIMED_OUT;
    if (status != B_OK)
        return B_BAD_VALUE; // the lock was deleted with the looper
    bool refused;
    {
        std::lock_guard guard(mutex);
        refused = quitting && me != thread;
    }
    if (refused) {
        release_sem(lockSem);
        return B_BAD_VALUE;
    }
    owner.store(me);
    depth.store(1);
    return B_OK;
}

void LooperState::Unlock() {
    if (owner.load() != find_thread(nullptr))
        return;
    if (depth.fetch_sub(1) == 1) {
        owner.store(-1);
        release_sem(lockSem);
    }
}

void LooperState::UnlockFully() {
    if (owner.load() != find_thread(nullptr))
        return;
    depth.store(0);
    owner.store(-1);
    release_sem(lockSem);
}

bool LooperState::HasHandler(const BHandler* handler) const {
    std::lock_guard guard(mutex);
    for (const BHandler* attached : handlers)
        if (attached == handler)
            return true;
    return false;
}

void LooperState::StopLoop() {
    {
        std::lock_guard guard(mutex);
        stopLoop = true;
    }
    release_sem(queueSem);
}

std::shared_ptr<LooperState> LooperState::Find(const BLooper* looper) {
    LooperRegistry& reg = registry();
    std::shared_lock guard(reg.lock);
    auto it = reg.loopers.find(looper);
    return it == reg.loopers.end() ? nullptr : it->second;
}

void LooperState::Register(const std::shared_ptr<LooperState>& state) {
    LooperRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    reg.loopers[state->looper] = state;
}

void LooperState::Unregister(const BLooper* looper) {
    LooperRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    reg.loopers.erase(looper);
}

bool LooperState::AllIdle() {
    LooperRegistry& reg = registry();
    std::shared_lock guard(reg.lock);
    for (const auto& [looper, state] : reg.loopers) {
        std::lock_guard stateGuard(state->mutex);
        // A looper that does not run would never drain its queue.
        if (state->running && (state->handling || !state->queue.empty()))
            return false;
    }
    return true;
}

thread_id LooperState::RunHere(BLooper* looper) {
    std::shared_ptr<LooperState> state = looper->fState;
    const thread_id me = find_thread(nullptr);
    {
        std::lock_guard guard(state->mutex);
        if (state->running)
            return B_ALREADY_RUNNING;
        state->thread = me;
        state->running = true;
    }
    RunLoop(looper);
    return me;
}

void LooperState::RunLoop(BLooper* looper) {
    // Held apart from the looper: once the loop is marked ended, the thread
    // that stopped it may delete the looper.
    std::shared_ptr<LooperState> state = looper->fState;
    looper->LoopStarted();
    looper->Loop();
    looper->LoopEnded();
    std::lock_guard guard(state->mutex);
    state->running = false;
    state->loopEnded.notify_all();
}
