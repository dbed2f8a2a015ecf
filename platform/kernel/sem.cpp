// Counting semaphores. Each waiter parks on a condition variable of its own in
// a FIFO queue; units are handed to the head of the queue first, so a waiter
// that needs many units (64 at once) is not starved by ones that need few.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/kernel/OS.h"
#include "platform/kernel/kernel_private.h"

using kernel_private::ThreadRecord;

namespace {

using Clock = std::chrono::steady_clock;

struct Waiter {
    int32 need;
    ThreadRecord* thread;
    std::condition_variable wake;
    bool granted = false;
    bool interrupted = false;
};

struct Semaphore {
    sem_id id;
    std::string name;
    std::mutex lock;
    int64 count;
    bool deleted = false;
    thread_id latestHolder = -1;
    std::deque<Waiter*> waiters; // FIFO; each lives on its waiting thread's stack

    // Hands free units to the queue's head as long as they suffice. [lock held]
    void Grant() {
        while (!waiters.empty() && waiters.front()->need <= count) {
            Waiter* first = waiters.front();
            waiters.pop_front();
            count -= first->need;
            first->granted = true;
            latestHolder = kernel_private::id_of(first->thread);
            // Notified under the lock: the waiter cannot leave (and destroy its
            // condition variable) before it gets the lock back.
            first->wake.notify_one();
        }
    }

    void Remove(Waiter* waiter) {
        auto it = std::find(waiters.begin(), waiters.end(), waiter);
        if (it != waiters.end())
            waiters.erase(it);
        // The removed waiter may have been the head holding others back.
        Grant();
    }
};

struct SemRegistry {
    std::mutex lock;
    std::unordered_map<sem_id, std::shared_ptr<Semaphore>> sems;
    sem_id nextId = 1;
};

// Never destroyed: threads may still use semaphores while the process exits.
SemRegistry& registry() {
    static SemRegistry* instance = new SemRegistry;
    return *instance;
}

std::shared_ptr<Semaphore> find_sem(sem_id id) {
    SemRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    auto it = reg.sems.find(id);
    return it == reg.sems.end() ? nullptr : it->second;
}

// The time limit of an acquire: none, "do not wait at all", or a deadline.
struct Limit {
    bool noWait = false;
    std::optional<Clock::time_point> deadline;
};

Limit limit_for(uint32 flags, bigtime_t timeout) {
    // Beyond a century the deadline would only risk overflow; it means forever.
    constexpr bigtime_t kForever = bigtime_t(100) * 365 * 24 * 3600 * 1000000;
    Limit limit;
    if (flags & B_RELATIVE_TIMEOUT) {
        if (timeout <= 0)
            limit.noWait = true;
        else if (timeout < kForever)
            limit.deadline = Clock::now() + std::chrono::microseconds(timeout);
    } else if (flags & B_ABSOLUTE_TIMEOUT) {
        // system_time() and the steady clock both read CLOCK_MONOTONIC.
        if (timeout < kForever)
            limit.deadline = Clock::time_point(std::chrono::microseconds(timeout));
    }
    return limit;
}

// Parks `waiter` until it is granted its units, the semaphore is deleted, the
// deadline passes or the thread is killed. [sem->lock held through `held`]
status_t park(Semaphore* sem, Waiter* waiter, const Limit& limit, std::unique_lock<std::mutex>& held) {
    for (;;) {
        // A kill wins even over units just granted: the thread ends where it waits.
        if (waiter->interrupted || kernel_private::kill_requested(waiter->thread))
            return B_INTERRUPTED;
        if (waiter->granted)
            return B_OK;
        if (sem->deleted)
            return B_BAD_SEM_ID;
        if (!limit.deadline) {
            waiter->wake.wait(held);
        } else if (waiter->wake.wait_until(held, *limit.deadline) == std::cv_status::timeout &&
                   !waiter->granted && !sem->deleted) {
            sem->Remove(waiter);
            return B_TIMED_OUT;
        }
    }
}

} // namespace

sem_id create_sem(int32 count, const char* name) {
    if (count < 0)
        return B_BAD_VALUE;
    auto sem = std::make_shared<Semaphore>();
    sem->name = name ? name : "";
    sem->count = count;
    SemRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    // Ids are not reused soon, so a stale id answers B_BAD_SEM_ID.
    while (reg.sems.count(reg.nextId))
        reg.nextId = reg.nextId == INT32_MAX ? 1 : reg.nextId + 1;
    sem->id = reg.nextId;
    reg.nextId = reg.nextId == INT32_MAX ? 1 : reg.nextId + 1;
    reg.sems.emplace(sem->id, sem);
    return sem->id;
}

status_t delete_sem(sem_id id) {
    std::shared_ptr<Semaphore> sem;
    {
        SemRegistry& reg = registry();
        std::lock_guard guard(reg.lock);
        auto it = reg.sems.find(id);
        if (it == reg.sems.end())
            return B_BAD_SEM_ID;
        sem = std::move(it->second);
        reg.sems.erase(it);
    }
    std::lock_guard guard(sem->lock);
    sem->deleted = true;
    for (Waiter* waiter : sem->waiters)
        waiter->wake.notify_one();
    sem->waiters.clear();
    return B_OK;
}

status_t acquire_sem(sem_id id) {
    return acquire_sem_etc(id, 1, 0, 0);
}

// Not noexcept: a killed thread unwinds out of here.
status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout) {
    if (count < 1)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> sem = find_sem(id);
    if (!sem)
        return B_BAD_SEM_ID;
    ThreadRecord* self = kernel_private::current_thread();
    if (kernel_private::kill_requested(self))
        kernel_private::end_killed_thread();
    const Limit limit = limit_for(flags, timeout);

    std::unique_lock held(sem->lock);
    if (sem->deleted)
        return B_BAD_SEM_ID;
    if (sem->waiters.empty() && sem->count >= count) {
        sem->count -= count;
        sem->latestHolder = kernel_private::id_of(self);
        return B_OK;
    }
    if (limit.noWait)
        return B_WOULD_BLOCK;

    Waiter waiter;
    waiter.need = count;
    waiter.thread = self;
    sem->waiters.push_back(&waiter);
    kernel_private::set_waiting_on(self, id);
    status_t status = park(sem.get(), &waiter, limit, held);
    if (status == B_INTERRUPTED) {
        if (waiter.granted) {
            sem->count += count; // hand the units on: this thread will not use them
            sem->Grant();
        } else {
            sem->Remove(&waiter);
        }
    }
    held.unlock();
    kernel_private::set_waiting_on(self, -1);
    if (status == B_INTERRUPTED)
        kernel_private::end_killed_thread();
    return status;
}

status_t release_sem(sem_id id) {
    return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32) {
    if (count < 1)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> sem = find_sem(id);
    if (!sem)
        return B_BAD_SEM_ID;
    std::lock_guard guard(sem->lock);
    if (sem->deleted)
        return B_BAD_SEM_ID;
    sem->count += count;
    sem->Grant();
    return B_OK;
}

status_t get_sem_count(sem_id id, int32* count) {
    if (!count)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> sem = find_sem(id);
    if (!sem)
        return B_BAD_SEM_ID;
    std::lock_guard guard(sem->lock);
    *count = clamp_to_int32(sem->count);
    return B_OK;
}

status_t get_sem_info(sem_id id, sem_info* info) {
    if (!info)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> sem = find_sem(id);
    if (!sem)
        return B_BAD_SEM_ID;
    std::lock_guard guard(sem->lock);
    *info = sem_info{};
    info->sem = sem->id;
    info->team = getpid();
    std::strncpy(info->name, sem->name.c_str(), sizeof(info->name) - 1);
    info->count = clamp_to_int32(sem->count);
    info->latest_holder = sem->latestHolder;
    return B_OK;
}

void kernel_private::interrupt_sem_wait(sem_id id, ThreadRecord* thread) {
    std::shared_ptr<Semaphore> sem = find_sem(id);
    if (!sem)
        return; // deleted: its waiters are already awake
    std::lock_guard guard(sem->lock);
    for (Waiter* waiter : sem->waiters) {
        if (waiter->thread == thread) {
            waiter->interrupted = true;
            waiter->wake.notify_one();
        }
    }
}
