// Counting semaphores on one futex word each.
//
// The free units and two flags live in one atomic word, so that an acquire
// that finds enough units and nobody queued, and a release that finds nobody
// queued, are a single atomic operation without a lock or a system call. A
// thread that has to wait joins a FIFO queue (under the semaphore's own mutex)
// and parks on one of the semaphore's wake words. Units go to the queue's head
// first and only when they cover its whole request, so a waiter that needs 64
// units is not starved by ones that need few. One release hands units to every
// waiter they cover and wakes all of them in one futex call per wake word:
// each waiter parks with one bit of a 32-bit mask on one of kWakeWords words,
// and the call names the bits of the waiters it granted. Up to
// 32 * kWakeWords waiters in a row have bits of their own, so that a release
// wakes nobody it did not serve (a frame's 64 cell threads queue on one start
// semaphore).
//
// Semaphore objects are never freed: a deleted one goes back to its slot's
// free list and may later carry a new id. Every operation pins the object it
// looked up and checks the id again, so that a stale id never reaches the
// semaphore that reuses its slot.

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>

#include "platform/kernel/OS.h"
#include "platform/kernel/kernel_private.h"

using kernel_private::ThreadRecord;

namespace {

// The state word: units << kUnitShift | kDeleted | kQueued.
constexpr int64 kQueued = 1;  // the queue is not empty: units go through Grant
constexpr int64 kDeleted = 2; // delete_sem has begun
constexpr int kUnitShift = 2;
constexpr int64 kNoHead = INT64_MAX;

constexpr int64 units_of(int64 state) {
    return state >> kUnitShift;
}

enum Outcome : uint32 { kWaiting, kGranted, kDeletedWhileWaiting };

// Lives on its waiting thread's stack while it is in the queue.
struct Waiter {
    int32 need;
    uint32 word; // the wake word it parks on
    uint32 bit;  // its bit in that word's futex wake mask
    ThreadRecord* thread;
    std::atomic<uint32> outcome{kWaiting};
};

long futex(std::atomic<uint32>* word, int operation, uint32 value, const timespec* deadline, uint32 mask) {
    static_assert(sizeof(std::atomic<uint32>) == sizeof(uint32) && std::atomic<uint32>::is_always_lock_free);
    return syscall(SYS_futex, reinterpret_cast<uint32*>(word), operation | FUTEX_PRIVATE_FLAG, value,
                   deadline, nullptr, mask);
}

constexpr uint32 kWakeWords = 4;

// The waiters to wake, as masks of each wake word's bits.
struct WakeBits {
    uint32 bits[kWakeWords] = {};
    void Add(const Waiter& waiter) { bits[waiter.word] |= waiter.bit; }
    static WakeBits All() {
        WakeBits all;
        for (uint32& word : all.bits)
            word = ~uint32(0);
        return all;
    }
};

void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The queue's mutex, tried a few times before it parks: its holders keep it
// for a few instructions, and when a frame's 64 cells queue at once a futex
// sleep and wake-up per contended take cost far more than the wait.
class QueueLock {
public:
    void lock() {
        for (int i = 0; i < kTries; i++) {
            if (fMutex.try_lock())
                return;
            spin_pause();
        }
        fMutex.lock();
    }
    void unlock() { fMutex.unlock(); }

private:
    static constexpr int kTries = 64;
    std::mutex fMutex;
};

struct Semaphore {
    // Read and written by every operation; the queue below only by waiters.
    std::atomic<int64> state{0};
    // The head waiter's request, so that a release that cannot cover it
    // leaves the lock alone. Stored before the head's units are checked.
    std::atomic<int64> headNeed{kNoHead};
    // Bumped whenever the outcome of a waiter parked on it may have changed.
    std::atomic<uint32> wake[kWakeWords] = {};
    std::atomic<uint32> pins{0}; // operations in progress on this object
    std::atomic<sem_id> id{-1};  // -1 while the object is free
    std::atomic<thread_id> latestHolder{-1};

    QueueLock lock; // the queue and `tickets`
    std::deque<Waiter*> waiters;
    uint32 tickets = 0;

    // Written by create_sem before the id is published; constant afterwards.
    std::string name;
    int32 slot = 0;
    uint32 generation = 0;

    // Hands free units to the queue's head as long as they cover its request.
    // Answers the wake bits of the waiters granted. [lock held]
    WakeBits Grant() {
        WakeBits bits;
        for (;;) {
            if (waiters.empty()) {
                headNeed.store(kNoHead);
                state.fetch_and(~kQueued);
                return bits;
            }
            Waiter* head = waiters.front();
            headNeed.store(head->need);
            const int64 take = int64(head->need) << kUnitShift;
            int64 current = state.load();
            do {
                if (units_of(current) < head->need)
                    return bits;
            } while (!state.compare_exchange_weak(current, current - take));
            waiters.pop_front();
            latestHolder.store(kernel_private::id_of(head->thread), std::memory_order_relaxed);
            bits.Add(*head);
            head->outcome.store(kGranted, std::memory_order_release);
        }
    }

    // [lock held] Takes `waiter` out of the queue; it may have been the head
    // holding others back.
    WakeBits Remove(Waiter* waiter) {
        for (auto it = waiters.begin(); it != waiters.end(); ++it) {
            if (*it == waiter) {
                waiters.erase(it);
                break;
            }
        }
        return Grant();
    }

    // [lock not held] Wakes the waiters whose bits are in `bits`.
    void Wake(const WakeBits& bits) {
        for (uint32 word = 0; word < kWakeWords; word++) {
            if (!bits.bits[word])
                continue;
            wake[word].fetch_add(1);
            futex(&wake[word], FUTEX_WAKE_BITSET, INT_MAX, nullptr, bits.bits[word]);
        }
    }
};

constexpr int kSlotBits = 16;
constexpr int32 kMaxSlots = int32(1) << kSlotBits;
constexpr uint32 kMaxGeneration = (uint32(1) << (31 - kSlotBits)) - 1;
// A freed slot waits until this many others are free before it is reused,
// so that a stale id is not soon a live one again.
constexpr size_t kReuseAfter = 64;

struct SemRegistry {
    std::mutex lock; // creation and deletion only
    std::atomic<Semaphore*> slots[kMaxSlots] = {};
    int32 usedSlots = 0;
    std::deque<int32> freeSlots; // oldest first
};

// Never destroyed: threads may still use semaphores while the process exits.
SemRegistry& registry() {
    static SemRegistry* instance = new SemRegistry;
    return *instance;
}

// Keeps one semaphore object from being reused for another id while an
// operation on it runs. Empty when the id names no semaphore.
class Pinned {
public:
    explicit Pinned(sem_id id) {
        if (id <= 0)
            return;
        Semaphore* sem = registry().slots[id & (kMaxSlots - 1)].load(std::memory_order_acquire);
        if (!sem)
            return;
        sem->pins.fetch_add(1);
        // Ordered after the pin: create_sem reuses an object only after it
        // saw no pin, and it changes the id only then.
        if (sem->id.load() != id) {
            sem->pins.fetch_sub(1);
            return;
        }
        fSem = sem;
    }
    ~Pinned() {
        if (fSem)
            fSem->pins.fetch_sub(1, std::memory_order_release);
    }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

    Semaphore* operator->() const { return fSem; }
    explicit operator bool() const { return fSem != nullptr; }
    Semaphore* get() const { return fSem; }

private:
    Semaphore* fSem = nullptr;
};

// [registry lock held] A free object whose last operations have ended, or a
// new one; null when every slot is taken.
Semaphore* take_free_object(SemRegistry& reg) {
    if (reg.freeSlots.size() >= kReuseAfter || reg.usedSlots == kMaxSlots) {
        for (size_t tries = reg.freeSlots.size(); tries > 0; tries--) {
            const int32 slot = reg.freeSlots.front();
            reg.freeSlots.pop_front();
            Semaphore* sem = reg.slots[slot].load(std::memory_order_relaxed);
            if (sem->pins.load() == 0)
                return sem;
            reg.freeSlots.push_back(slot); // a woken waiter is still on its way out
        }
    }
    if (reg.usedSlots == kMaxSlots)
        return nullptr;
    auto* sem = new Semaphore;
    sem->slot = reg.usedSlots++;
    reg.slots[sem->slot].store(sem, std::memory_order_release);
    return sem;
}

// The deadline of an acquire: none, "do not wait at all", or a point on the
// monotonic clock.
struct Limit {
    bool noWait = false;
    bool hasDeadline = false;
    timespec deadline{};
};

Limit limit_for(uint32 flags, bigtime_t timeout) {
    // Beyond a century the deadline would only risk overflow; it means forever.
    constexpr bigtime_t kForever = bigtime_t(100) * 365 * 24 * 3600 * 1000000;
    Limit limit;
    bigtime_t at = -1;
    if (flags & B_RELATIVE_TIMEOUT) {
        if (timeout <= 0)
            limit.noWait = true;
        else if (timeout < kForever)
            at = system_time() + timeout;
    } else if (flags & B_ABSOLUTE_TIMEOUT) {
        // system_time() reads CLOCK_MONOTONIC, the futex deadline's clock.
        if (timeout < kForever)
            at = timeout < 0 ? 0 : timeout;
    }
    if (at >= 0) {
        limit.hasDeadline = true;
        limit.deadline.tv_sec = time_t(at / 1000000);
        limit.deadline.tv_nsec = long(at % 1000000) * 1000;
    }
    return limit;
}

// Waits until `waiter` is granted its units, the semaphore is deleted, the
// deadline passes or the thread is killed. The waiter is queued.
status_t park(Semaphore* sem, Waiter* waiter, const Limit& limit) {
    for (;;) {
        // Read before the outcome: a change after this read makes the wait
        // below return at once.
        const uint32 seen = sem->wake[waiter->word].load(std::memory_order_acquire);
        // A kill wins even over units just granted: the thread ends where it waits.
        if (kernel_private::kill_requested(waiter->thread))
            return B_INTERRUPTED;
        const uint32 outcome = waiter->outcome.load(std::memory_order_acquire);
        if (outcome == kGranted)
            return B_OK;
        if (outcome == kDeletedWhileWaiting)
            return B_BAD_SEM_ID;
        const long result = futex(&sem->wake[waiter->word], FUTEX_WAIT_BITSET, seen,
                                  limit.hasDeadline ? &limit.deadline : nullptr, waiter->bit);
        if (result == -1 && errno == ETIMEDOUT) {
            WakeBits bits;
            {
                std::lock_guard guard(sem->lock);
                if (waiter->outcome.load(std::memory_order_relaxed) != kWaiting)
                    continue; // granted or deleted just in time
                bits = sem->Remove(waiter);
            }
            sem->Wake(bits);
            return B_TIMED_OUT;
        }
    }
}

// The queued part of an acquire: takes the units if they are there after all,
// or waits for them.
status_t acquire_slow(Semaphore* sem, sem_id id, int32 count, const Limit& limit, ThreadRecord* self) {
    Waiter waiter;
    waiter.need = count;
    waiter.thread = self;
    WakeBits bits;
    {
        std::lock_guard guard(sem->lock);
        int64 current = sem->state.load();
        if (current & kDeleted)
            return B_BAD_SEM_ID;
        if (sem->waiters.empty()) {
            while (!(current & kQueued) && units_of(current) >= count) {
                if (sem->state.compare_exchange_weak(current, current - (int64(count) << kUnitShift))) {
                    sem->latestHolder.store(kernel_private::id_of(self), std::memory_order_relaxed);
                    return B_OK;
                }
            }
        }
        if (limit.noWait)
            return B_WOULD_BLOCK;
        const uint32 ticket = sem->tickets++;
        waiter.word = (ticket / 32) % kWakeWords;
        waiter.bit = uint32(1) << (ticket % 32);
        sem->waiters.push_back(&waiter);
        sem->state.fetch_or(kQueued);
        // Releases that came before the flag was set did not look at the
        // queue: hand their units over now (possibly to this waiter).
        bits = sem->Grant();
    }
    sem->Wake(bits); // waiters ahead of this one, possibly sharing its bit

    kernel_private::set_waiting_on(self, id);
    status_t status = park(sem, &waiter, limit);
    if (status == B_INTERRUPTED) {
        {
            std::lock_guard guard(sem->lock);
            const uint32 outcome = waiter.outcome.load(std::memory_order_relaxed);
            if (outcome == kGranted) {
                // Hand the units on: this thread will not use them.
                sem->state.fetch_add(int64(count) << kUnitShift);
                bits = sem->Grant();
            } else if (outcome == kWaiting) {
                bits = sem->Remove(&waiter);
            } else {
                bits = WakeBits();
            }
        }
        sem->Wake(bits);
    }
    kernel_private::set_waiting_on(self, -1);
    return status;
}

} // namespace

sem_id create_sem(int32 count, const char* name) {
    if (count < 0)
        return B_BAD_VALUE;
    SemRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    Semaphore* sem = take_free_object(reg);
    if (!sem)
        return B_NO_MORE_SEMS;
    sem->name = name ? name : "";
    sem->state.store(int64(count) << kUnitShift);
    sem->headNeed.store(kNoHead);
    sem->latestHolder.store(-1, std::memory_order_relaxed);
    sem->tickets = 0;
    sem->generation = sem->generation >= kMaxGeneration ? 1 : sem->generation + 1;
    const sem_id id = sem_id(sem->generation << kSlotBits) | sem->slot;
    sem->id.store(id);
    return id;
}

status_t delete_sem(sem_id id) {
    SemRegistry& reg = registry();
    std::lock_guard registryGuard(reg.lock);
    Pinned sem(id);
    if (!sem)
        return B_BAD_SEM_ID;
    sem->id.store(-1); // no new operation finds it
    sem->state.fetch_or(kDeleted);
    {
        std::lock_guard guard(sem->lock);
        for (Waiter* waiter : sem->waiters)
            waiter->outcome.store(kDeletedWhileWaiting, std::memory_order_release);
        sem->waiters.clear();
        sem->headNeed.store(kNoHead);
    }
    sem->Wake(WakeBits::All());
    reg.freeSlots.push_back(sem->slot);
    return B_OK;
}

status_t acquire_sem(sem_id id) {
    return acquire_sem_etc(id, 1, 0, 0);
}

// Not noexcept: a killed thread unwinds out of here.
status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout) {
    if (count < 1)
        return B_BAD_VALUE;
    ThreadRecord* self = kernel_private::current_thread();
    if (kernel_private::kill_requested(self))
        kernel_private::end_killed_thread();
    status_t status;
    {
        Pinned sem(id);
        if (!sem)
            return B_BAD_SEM_ID;
        // Enough units and nobody queued ahead: take them in one step.
        const int64 take = int64(count) << kUnitShift;
        int64 current = sem->state.load(std::memory_order_relaxed);
        while (!(current & (kQueued | kDeleted)) && units_of(current) >= count) {
            if (sem->state.compare_exchange_weak(current, current - take, std::memory_order_acquire,
                                                 std::memory_order_relaxed)) {
                sem->latestHolder.store(kernel_private::id_of(self), std::memory_order_relaxed);
                return B_OK;
            }
        }
        status = acquire_slow(sem.get(), id, count, limit_for(flags, timeout), self);
    }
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
    Pinned sem(id);
    if (!sem)
        return B_BAD_SEM_ID;
    const int64 before = sem->state.fetch_add(int64(count) << kUnitShift);
    if (before & kDeleted)
        return B_BAD_SEM_ID;
    // Nobody queued, or not enough for the head: nothing to hand over. The
    // head's request is read after the units were added, and a new head
    // stores its request before it looks at the units, so one of the two
    // sees the other.
    if (!(before & kQueued) || units_of(before) + count < sem->headNeed.load())
        return B_OK;
    WakeBits bits;
    {
        std::lock_guard guard(sem->lock);
        bits = sem->Grant();
    }
    sem->Wake(bits);
    return B_OK;
}

status_t get_sem_count(sem_id id, int32* count) {
    if (!count)
        return B_BAD_VALUE;
    Pinned sem(id);
    if (!sem)
        return B_BAD_SEM_ID;
    *count = clamp_to_int32(units_of(sem->state.load()));
    return B_OK;
}

status_t get_sem_info(sem_id id, sem_info* info) {
    if (!info)
        return B_BAD_VALUE;
    Pinned sem(id);
    if (!sem)
        return B_BAD_SEM_ID;
    *info = sem_info{};
    info->sem = id;
    info->team = getpid();
    std::strncpy(info->name, sem->name.c_str(), sizeof(info->name) - 1);
    info->count = clamp_to_int32(units_of(sem->state.load()));
    info->latest_holder = sem->latestHolder.load(std::memory_order_relaxed);
    return B_OK;
}

// The kill flag is set before this runs, and a waiter reads it after the wake
// word, so bumping the word is enough.
void kernel_private::interrupt_sem_wait(sem_id id, ThreadRecord*) {
    Pinned sem(id);
    if (sem)
        sem->Wake(WakeBits::All());
}
