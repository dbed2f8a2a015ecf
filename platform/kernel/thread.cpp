// Named threads on POSIX threads. A spawned thread exists only as a record
// until resume_thread creates it, so a thread killed while suspended never runs.
// kill_thread marks the thread and wakes it where it waits (a semaphore or
// snooze); the thread then ends itself with pthread_exit.

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/kernel/OS.h"
#include "platform/kernel/kernel_private.h"

namespace kernel_private {

enum class Phase { Suspended, Running, Finished };

struct ThreadRecord {
    thread_id id = -1;
    bool foreign = false; // not spawned by the platform: never joined or killed
    thread_func func = nullptr;
    void* data = nullptr;
    std::atomic<bool> killed{false};

    std::mutex lock;                 // guards everything below
    std::condition_variable changed; // phase changes; wakes snooze on a kill
    std::string name;
    int32 priority = B_NORMAL_PRIORITY;
    Phase phase = Phase::Suspended;
    pthread_t handle{};
    bool joinClaimed = false; // someone will pthread_join it once it finished
    bool asleep = false;
    sem_id waitingOn = -1;
    status_t exitStatus = B_OK;
};

} // namespace kernel_private

using kernel_private::Phase;
using kernel_private::ThreadRecord;

namespace {

// Kept for threads that ended before anyone waited for them, so that a late
// wait_for_thread still gets the return value. Bounded: the oldest go first.
constexpr size_t kMaxExitRecords = 4096;

struct ThreadRegistry {
    std::mutex lock;
    std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>> threads;
    std::unordered_map<thread_id, status_t> exitStatus;
    std::deque<thread_id> exitOrder;
    thread_id nextId = 1;

    thread_id NewId() {
        while (threads.count(nextId) || exitStatus.count(nextId))
            nextId = nextId == INT32_MAX ? 1 : nextId + 1;
        thread_id id = nextId;
        nextId = nextId == INT32_MAX ? 1 : nextId + 1;
        return id;
    }

    void RecordExit(thread_id id, status_t status) {
        if (exitOrder.size() >= kMaxExitRecords) {
            exitStatus.erase(exitOrder.front());
            exitOrder.pop_front();
        }
        exitStatus[id] = status;
        exitOrder.push_back(id);
    }
};

// Never destroyed: detached threads may still end while the process exits.
ThreadRegistry& registry() {
    static ThreadRegistry* instance = new ThreadRegistry;
    return *instance;
}

std::shared_ptr<ThreadRecord> find_record(thread_id id) {
    ThreadRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    auto it = reg.threads.find(id);
    return it == reg.threads.end() ? nullptr : it->second;
}

void unregister(thread_id id, bool keepExitStatus, status_t status) {
    ThreadRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    reg.threads.erase(id);
    if (keepExitStatus)
        reg.RecordExit(id, status);
}

thread_local ThreadRecord* tSelf = nullptr;

// Gives a thread the platform did not spawn its record, and drops it when the
// thread exits.
struct ForeignThread {
    std::shared_ptr<ThreadRecord> record;
    ForeignThread() {
        record = std::make_shared<ThreadRecord>();
        record->foreign = true;
        record->phase = Phase::Running;
        record->handle = pthread_self();
        char name[16] = "";
        pthread_getname_np(pthread_self(), name, sizeof name);
        record->name = name;
        ThreadRegistry& reg = registry();
        std::lock_guard guard(reg.lock);
        record->id = reg.NewId();
        reg.threads.emplace(record->id, record);
    }
    ~ForeignThread() {
        unregister(record->id, false, B_OK);
        std::lock_guard guard(record->lock);
        record->phase = Phase::Finished; // its handle is about to become invalid
        tSelf = nullptr;
    }
};

void set_kernel_name(pthread_t handle, const std::string& name) {
    // The kernel keeps 15 bytes and a terminator; the record keeps the full name.
    pthread_setname_np(handle, name.substr(0, 15).c_str());
}

// Runs on the ending thread, also while pthread_exit unwinds it.
struct EndOfThread {
    std::shared_ptr<ThreadRecord> record;
    ~EndOfThread() {
        ThreadRecord& rec = *record;
        status_t status;
        {
            std::lock_guard guard(rec.lock);
            status = rec.exitStatus;
        }
        unregister(rec.id, true, status);
        std::lock_guard guard(rec.lock);
        rec.phase = Phase::Finished;
        if (!rec.joinClaimed)
            pthread_detach(pthread_self());
        rec.changed.notify_all();
    }
};

void* thread_start(void* arg) {
    EndOfThread end{std::move(*static_cast<std::shared_ptr<ThreadRecord>*>(arg))};
    delete static_cast<std::shared_ptr<ThreadRecord>*>(arg);
    ThreadRecord& rec = *end.record;
    tSelf = &rec;
    {
        std::lock_guard guard(rec.lock);
        set_kernel_name(pthread_self(), rec.name);
    }
    if (rec.killed.load()) {
        std::lock_guard guard(rec.lock);
        rec.exitStatus = B_INTERRUPTED;
        return nullptr;
    }
    status_t status = rec.func(rec.data);
    std::lock_guard guard(rec.lock);
    rec.exitStatus = status;
    return nullptr;
}

// [rec.lock held] Creates the POSIX thread of a suspended record.
status_t start_locked(const std::shared_ptr<ThreadRecord>& record) {
    auto* arg = new std::shared_ptr<ThreadRecord>(record);
    if (pthread_create(&record->handle, nullptr, thread_start, arg) != 0) {
        delete arg;
        return B_NO_MORE_THREADS;
    }
    record->phase = Phase::Running;
    return B_OK;
}

// Waits until `record`'s thread has finished; the first caller also joins it.
// [rec.lock held through `held`]
void await_end(ThreadRecord& rec, std::unique_lock<std::mutex>& held) {
    const bool join = !rec.joinClaimed && rec.phase != Phase::Finished;
    if (join)
        rec.joinClaimed = true;
    rec.changed.wait(held, [&] { return rec.phase == Phase::Finished; });
    if (join) {
        pthread_t handle = rec.handle;
        held.unlock();
        pthread_join(handle, nullptr);
        held.lock();
    }
}

// Runs `use` on the record of a thread that has not finished, under the record's
// lock, and answers what it answers; B_BAD_THREAD_ID when there is no such thread.
template <typename Use> status_t with_live_record(thread_id id, Use use) {
    std::shared_ptr<ThreadRecord> record = find_record(id);
    if (!record)
        return B_BAD_THREAD_ID;
    std::lock_guard guard(record->lock);
    if (record->phase == Phase::Finished)
        return B_BAD_THREAD_ID;
    return use(record);
}

} // namespace

namespace kernel_private {

ThreadRecord* current_thread() {
    if (!tSelf) {
        if (gettid() == getpid()) {
            // Exit handlers run on the main thread after its thread-local
            // destructors, and they still lock loopers and quit windows; so
            // the main thread's record lives as long as the process.
            static ForeignThread* mainThread = new ForeignThread;
            tSelf = mainThread->record.get();
        } else {
            thread_local ForeignThread foreign;
            tSelf = foreign.record.get();
        }
    }
    return tSelf;
}

thread_id id_of(const ThreadRecord* thread) {
    return thread ? thread->id : -1;
}

bool kill_requested(const ThreadRecord* thread) {
    return thread && thread->killed.load();
}

void set_waiting_on(ThreadRecord* thread, sem_id sem) {
    std::lock_guard guard(thread->lock);
    thread->waitingOn = sem;
}

void end_killed_thread() {
    {
        std::lock_guard guard(tSelf->lock);
        tSelf->exitStatus = B_INTERRUPTED;
    }
    pthread_exit(nullptr);
}

bool killable_sleep(bigtime_t microseconds) {
    ThreadRecord* self = current_thread();
    if (self->foreign)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    std::unique_lock held(self->lock);
    self->asleep = true;
    self->changed.wait_until(held, deadline, [&] { return self->killed.load(); });
    self->asleep = false;
    held.unlock();
    if (self->killed.load())
        end_killed_thread();
    return true;
}

} // namespace kernel_private

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data) {
    if (!func)
        return B_BAD_VALUE;
    auto record = std::make_shared<ThreadRecord>();
    record->func = func;
    record->data = data;
    record->name = name ? name : "";
    record->priority = priority;
    ThreadRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    record->id = reg.NewId();
    reg.threads.emplace(record->id, record);
    return record->id;
}

status_t resume_thread(thread_id id) {
    return with_live_record(id, [](const std::shared_ptr<ThreadRecord>& record) -> status_t {
        if (record->phase != Phase::Suspended)
            return B_BAD_THREAD_STATE;
        return start_locked(record);
    });
}

status_t kill_thread(thread_id id) {
    std::shared_ptr<ThreadRecord> record = find_record(id);
    if (!record)
        return B_BAD_THREAD_ID;
    if (record->foreign)
        return B_NOT_ALLOWED;
    if (record.get() == tSelf)
        kernel_private::end_killed_thread();

    std::unique_lock held(record->lock);
    if (record->phase == Phase::Finished)
        return B_BAD_THREAD_ID;
    if (record->phase == Phase::Suspended) {
        record->phase = Phase::Finished;
        held.unlock();
        unregister(id, false, B_INTERRUPTED);
        return B_OK;
    }
    record->killed.store(true);
    record->changed.notify_all(); // snooze
    sem_id sem = record->waitingOn;
    held.unlock();
    if (sem >= 0)
        kernel_private::interrupt_sem_wait(sem, record.get());
    held.lock();
    await_end(*record, held);
    return B_OK;
}

status_t wait_for_thread(thread_id id, status_t* returnValue) {
    std::shared_ptr<ThreadRecord> record;
    {
        ThreadRegistry& reg = registry();
        std::lock_guard guard(reg.lock);
        auto it = reg.threads.find(id);
        if (it == reg.threads.end()) {
            auto ended = reg.exitStatus.find(id);
            if (ended == reg.exitStatus.end())
                return B_BAD_THREAD_ID;
            if (returnValue)
                *returnValue = ended->second;
            return B_OK;
        }
        record = it->second;
    }
    if (record->foreign)
        return B_NOT_ALLOWED;
    if (record.get() == tSelf)
        return B_DONT_DO_THAT;
    std::unique_lock held(record->lock);
    // Waiting for a suspended thread starts it, or the wait would never end.
    if (record->phase == Phase::Suspended) {
        status_t status = start_locked(record);
        if (status != B_OK)
            return status;
    }
    await_end(*record, held);
    if (returnValue)
        *returnValue = record->exitStatus;
    return B_OK;
}

status_t get_thread_info(thread_id id, thread_info* info) {
    if (!info)
        return B_BAD_VALUE;
    return with_live_record(id, [info](const std::shared_ptr<ThreadRecord>& record) -> status_t {
        *info = thread_info{};
        info->thread = record->id;
        info->team = getpid();
        std::strncpy(info->name, record->name.c_str(), sizeof(info->name) - 1);
        info->priority = record->priority;
        info->sem = record->waitingOn;
        if (record->phase == Phase::Suspended)
            info->state = B_THREAD_SUSPENDED;
        else if (record->waitingOn >= 0)
            info->state = B_THREAD_WAITING;
        else if (record->asleep)
            info->state = B_THREAD_ASLEEP;
        else
            info->state = B_THREAD_RUNNING;
        return B_OK;
    });
}

status_t rename_thread(thread_id id, const char* name) {
    if (!name)
        return B_BAD_VALUE;
    return with_live_record(id, [name](const std::shared_ptr<ThreadRecord>& record) -> status_t {
        record->name = name;
        // Until it has finished under this lock, the thread is neither joined nor
        // detached, so its handle is valid.
        if (record->phase == Phase::Running)
            set_kernel_name(record->handle, record->name);
        return B_OK;
    });
}

status_t set_thread_priority(thread_id id, int32 priority) {
    return with_live_record(id, [priority](const std::shared_ptr<ThreadRecord>& record) -> status_t {
        int32 previous = record->priority;
        record->priority = priority;
        return previous;
    });
}

thread_id find_thread(const char* name) {
    if (!name)
        return kernel_private::current_thread()->id;
    ThreadRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    for (const auto& [id, record] : reg.threads) {
        std::lock_guard recordGuard(record->lock);
        if (record->phase != Phase::Finished && record->name == name)
            return id;
    }
    return B_NAME_NOT_FOUND;
}

void exit_thread(status_t status) {
    ThreadRecord* self = kernel_private::current_thread();
    {
        std::lock_guard guard(self->lock);
        self->exitStatus = status;
    }
    pthread_exit(nullptr);
}
