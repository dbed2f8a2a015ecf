#pragma once

#include <memory>

#include "platform/app/Handler.h"
#include "platform/app/Message.h"
#include "platform/kernel/OS.h"

struct LooperState; // the queue, the lock and the registry entry; platform-internal

// One thread, one message queue, one recursive lock owned by a thread. The
// looper's thread holds the lock while it handles each message. A BWindow is a
// BLooper.
class BLooper : public BHandler {
public:
    explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY);
    // Only Quit() deletes a running looper.
    ~BLooper() override;

    // [any thread] Starts the looper's thread (suspended until now) and returns its id.
    virtual thread_id Run();

    // [looper's thread] Ends the loop and deletes the object; never returns.
    // [another thread, holding the lock] Stops the loop, waits for its thread to
    // end and deletes the object. A looper that never ran is just deleted.
    virtual void Quit();
    // [looper's thread] Asked on B_QUIT_REQUESTED; true lets the looper quit.
    virtual bool QuitRequested();

    // [any thread] Copies `message` into the queue and returns at once. `target`
    // (one of this looper's handlers, or null for the preferred handler) gets it;
    // `reply` is recorded as the return handler.
    status_t PostMessage(uint32 what);
    status_t PostMessage(BMessage* message, BHandler* target = nullptr, BHandler* reply = nullptr);

    // [looper's thread] Hands one message to its handler. Overridden by windows to
    // route input to views.
    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    void MessageReceived(BMessage* message) override;

    // [any thread] The recursive lock. Lock() blocks until held and answers false
    // (never crashes) once the looper has quit or is being deleted.
    bool Lock();
    void Unlock();
    status_t LockWithTimeout(bigtime_t timeout);
    bool IsLocked() const; // held by the calling thread
    thread_id LockingThread() const;
    int32 CountLocks() const; // recursion depth held by its owner

    thread_id Thread() const;
    BMessage* CurrentMessage() const { return fCurrentMessage; }
    // True while the loop runs.
    bool IsRunning() const;

    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);
    int32 CountHandlers() const;
    BHandler* HandlerAt(int32 index) const;
    BHandler* PreferredHandler() const { return fPreferred; }
    void SetPreferredHandler(BHandler* handler) { fPreferred = handler; }

    // [any thread] True when `looper` is alive (registered and not yet deleted);
    // safe to call with a dangling pointer.
    static bool IsValid(const BLooper* looper);
    // [any thread] Locks `looper` if it is still alive; false otherwise. Safe with
    // a pointer to a looper that was deleted meanwhile.
    static bool LockLooper(BLooper* looper);
    // [any thread] The same, waiting at most `timeout`: B_OK, B_TIMED_OUT, or
    // B_BAD_VALUE for a looper that is gone.
    static status_t LockLooperWithTimeout(BLooper* looper, bigtime_t timeout);

    // For automation: true when the queue is empty and no message is being handled.
    bool IsIdle() const;
    // [any thread] Every live looper is idle.
    static bool AllIdle();

protected:
    // [looper's thread] Runs before the loop starts and after it ends, with the
    // lock not held. Windows use them to attach to and leave the window server.
    virtual void LoopStarted() {}
    virtual void LoopEnded() {}

private:
    friend struct LooperState;
    std::shared_ptr<LooperState> fState;
    BMessage* fCurrentMessage = nullptr;
    BHandler* fPreferred = nullptr;
    int32 fPriority;

    static status_t _ThreadEntry(void* self);
    void Loop();
};
