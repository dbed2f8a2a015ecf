// The state of a looper shared with the registry: a looper pointer is looked up
// there under the registry's mutex, and whoever finds it keeps the state alive
// through a shared_ptr while it waits for the lock, even if the looper goes.
// Platform-internal.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/app/Looper.h"

namespace app_private {
// A number that identifies a live handler; 0 once it is deleted (or never was).
// Addresses are reused, these numbers are not.
uint64 handler_serial(const BHandler* handler);
} // namespace app_private

struct QueuedMessage {
    std::unique_ptr<BMessage> message;
    BHandler* target = nullptr; // null: the preferred handler
    uint64 targetSerial = 0;
};

struct LooperState {
    explicit LooperState(BLooper* looper);
    ~LooperState();

    BLooper* const looper;
    // The lock is a semaphore of one unit plus an owner and a depth, so that a
    // thread killed while it waits for the lock ends there, and deleting the
    // semaphore sends every waiter away.
    const sem_id lockSem;
    // One unit per queued message, and one to wake the loop when it must stop.
    const sem_id queueSem;
    std::atomic<thread_id> owner{-1};
    std::atomic<int32> depth{0};

    mutable std::mutex mutex; // guards everything below
    std::condition_variable loopEnded;
    std::deque<QueuedMessage> queue;
    std::vector<BHandler*> handlers;
    thread_id thread = -1; // the loop's thread once it ran
    bool running = false;
    bool handling = false;
    bool stopLoop = false; // the loop ends at its next turn
    bool quitting = false; // being quit or deleted: Lock() answers false

    // [any thread] The lock. B_OK, B_TIMED_OUT, or B_BAD_VALUE once quitting
    // (except for the loop's own thread, which may still lock while it ends).
    status_t Lock(bigtime_t timeout);
    void Unlock();
    // Gives up the caller's lock whatever its depth.
    void UnlockFully();
    bool HasHandler(const BHandler* handler) const;
    // [any thread] Ends the loop at its next turn.
    void StopLoop();

    // The registered state of `looper`, or null once it was deleted. Safe with a
    // dangling pointer: only the address is compared.
    static std::shared_ptr<LooperState> Find(const BLooper* looper);
    static void Register(const std::shared_ptr<LooperState>& state);
    static void Unregister(const BLooper* looper);
    static bool AllIdle();
    // [calling thread] Runs the loop of `looper` right here (BApplication::Run).
    static thread_id RunHere(BLooper* looper);
    // [the loop's thread, marked running] The loop between LoopStarted and
    // LoopEnded; then marks it ended and wakes whoever waits for that.
    static void RunLoop(BLooper* looper);
};
