#include "platform/app/Looper.h"

#include <algorithm>

#include "platform/app/looper_private.h"

BLooper::BLooper(const char* name, int32 priority) : BHandler(name), fPriority(priority) {
    fState = std::make_shared<LooperState>(this);
    LooperState::Register(fState);
    AddHandler(this);
}

BLooper::~BLooper() {
    std::shared_ptr<LooperState> state = fState;
    const thread_id me = find_thread(nullptr);
    bool loopElsewhere;
    thread_id loopThread;
    {
        std::lock_guard guard(state->mutex);
        state->quitting = true;
        loopElsewhere = state->running && state->thread != me;
        loopThread = state->thread;
    }
    if (loopElsewhere) {
        // Only Quit() should delete a running looper; still, never leave its
        // thread running on a deleted object.
        state->StopLoop();
        state->UnlockFully();
        std::unique_lock held(state->mutex);
        state->loopEnded.wait(held, [&] { return !state->running; });
        held.unlock();
        wait_for_thread(loopThread, nullptr);
    }
    // Take the lock so that nobody is half-way into it while the looper goes;
    // waiters that come later find it deleted.
    if (state->owner.load() != me)
        acquire_sem(state->lockSem);
    LooperState::Unregister(this);
    std::vector<BHandler*> handlers;
    {
        std::lock_guard guard(state->mutex);
        handlers.swap(state->handlers);
        state->queue.clear();
    }
    for (BHandler* handler : handlers)
        handler->fLooper = nullptr;
    delete_sem(state->lockSem);
    delete_sem(state->queueSem);
}

thread_id BLooper::Run() {
    {
        std::lock_guard guard(fState->mutex);
        if (fState->thread >= 0)
            return B_ALREADY_RUNNING;
        if (fState->quitting)
            return B_BAD_VALUE;
    }
    const char* name = Name()[0] ? Name() : "looper";
    thread_id thread = spawn_thread(_ThreadEntry, name, fPriority, this);
    if (thread < 0)
        return thread;
    {
        std::lock_guard guard(fState->mutex);
        fState->thread = thread;
        fState->running = true;
    }
    resume_thread(thread);
    return thread;
}

status_t BLooper::_ThreadEntry(void* self) {
    LooperState::RunLoop(static_cast<BLooper*>(self));
    return B_OK;
}

void BLooper::Loop() {
    std::shared_ptr<LooperState> state = fState;
    for (;;) {
        if (acquire_sem(state->queueSem) != B_OK)
            return;
        QueuedMessage entry;
        {
            std::lock_guard guard(state->mutex);
            if (state->stopLoop)
                return;
            if (state->queue.empty())
                continue;
            entry = std::move(state->queue.front());
            state->queue.pop_front();
            state->handling = true;
        }
        bool stop = state->Lock(B_INFINITE_TIMEOUT) != B_OK;
        if (!stop) {
            std::unique_lock guard(state->mutex);
            stop = state->stopLoop;
            guard.unlock();
            if (stop)
                state->Unlock();
        }
        if (stop) {
            std::lock_guard guard(state->mutex);
            state->handling = false;
            return;
        }
        BHandler* handler = entry.target ? entry.target : (fPreferred ? fPreferred : this);
        // Messages for a handler that was removed or deleted meanwhile are dropped.
        const bool deliver =
            !entry.target || (app_private::handler_serial(entry.target) == entry.targetSerial &&
                              state->HasHandler(entry.target));
        if (deliver) {
            fCurrentMessage = entry.message.get();
            if (entry.message->what == B_QUIT_REQUESTED && handler == this) {
                if (QuitRequested())
                    Quit(); // returns only where quitting does not end the thread
            } else {
                DispatchMessage(entry.message.get(), handler);
            }
            fCurrentMessage = nullptr;
        }
        state->UnlockFully();
        std::lock_guard guard(state->mutex);
        state->handling = false;
    }
}

void BLooper::Quit() {
    std::shared_ptr<LooperState> state = fState;
    const thread_id me = find_thread(nullptr);
    bool ran, ownThread;
    thread_id loopThread;
    {
        std::lock_guard guard(state->mutex);
        ran = state->running;
        ownThread = state->thread == me;
        loopThread = state->thread;
        state->quitting = true;
        state->stopLoop = true;
    }
    if (!ran) {
        delete this;
        return;
    }
    if (ownThread) {
        state->UnlockFully();
        LoopEnded();
        delete this;
        exit_thread(B_OK);
    }
    release_sem(state->queueSem);
    // The loop may be waiting for the lock the caller holds.
    state->UnlockFully();
    {
        std::unique_lock held(state->mutex);
        state->loopEnded.wait(held, [&] { return !state->running; });
    }
    wait_for_thread(loopThread, nullptr);
    delete this;
}

bool BLooper::QuitRequested() {
    return true;
}

namespace {

// Touches nothing of `looper` until the registry has vouched for it, so that
// posting to a looper that was deleted answers an error instead of crashing.
status_t post(const BLooper* looper, const BMessage* message, BHandler* target, BHandler* reply) {
    if (!message)
        return B_BAD_VALUE;
    std::shared_ptr<LooperState> state = LooperState::Find(looper);
    if (!state)
        return B_BAD_VALUE;
    QueuedMessage entry;
    if (target) {
        entry.targetSerial = app_private::handler_serial(target);
        if (entry.targetSerial == 0)
            return B_BAD_HANDLER;
        if (!state->HasHandler(target))
            return B_MISMATCHED_HANDLER;
        entry.target = target;
    }
    entry.message = std::make_unique<BMessage>(*message);
    if (reply)
        entry.message->SetReturnAddress(reply->Looper(), reply);
    {
        std::lock_guard guard(state->mutex);
        if (state->stopLoop || state->quitting)
            return B_BAD_VALUE;
        state->queue.push_back(std::move(entry));
    }
    release_sem(state->queueSem);
    return B_OK;
}

status_t lock_looper(const BLooper* looper, bigtime_t timeout) {
    std::shared_ptr<LooperState> state = LooperState::Find(looper);
    return state ? state->Lock(timeout) : B_BAD_VALUE;
}

} // namespace

status_t BLooper::PostMessage(uint32 what) {
    BMessage message(what);
    return post(this, &message, nullptr, nullptr);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* target, BHandler* reply) {
    return post(this, message, target, reply);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler) {
    if (handler)
        handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage*) {}

// Like PostMessage, the lock calls look at the registry before anything else.
bool BLooper::Lock() {
    return lock_looper(this, B_INFINITE_TIMEOUT) == B_OK;
}

void BLooper::Unlock() {
    fState->Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout) {
    return lock_looper(this, timeout);
}

bool BLooper::IsLocked() const {
    return fState->owner.load() == find_thread(nullptr);
}

thread_id BLooper::LockingThread() const {
    return fState->owner.load();
}

int32 BLooper::CountLocks() const {
    return fState->depth.load();
}

thread_id BLooper::Thread() const {
    std::lock_guard guard(fState->mutex);
    return fState->thread;
}

bool BLooper::IsRunning() const {
    std::lock_guard guard(fState->mutex);
    return fState->running;
}

void BLooper::AddHandler(BHandler* handler) {
    if (!handler || handler->fLooper == this)
        return;
    if (BLooper* previous = handler->fLooper.load())
        previous->RemoveHandler(handler);
    std::lock_guard guard(fState->mutex);
    fState->handlers.push_back(handler);
    handler->fLooper = this;
}

bool BLooper::RemoveHandler(BHandler* handler) {
    if (!handler || handler == this || handler->fLooper != this)
        return false;
    {
        std::lock_guard guard(fState->mutex);
        auto& handlers = fState->handlers;
        handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
        handler->fLooper = nullptr;
    }
    if (fPreferred == handler)
        fPreferred = nullptr;
    return true;
}

int32 BLooper::CountHandlers() const {
    std::lock_guard guard(fState->mutex);
    return int32(fState->handlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const {
    std::lock_guard guard(fState->mutex);
    if (index < 0 || size_t(index) >= fState->handlers.size())
        return nullptr;
    return fState->handlers[index];
}

bool BLooper::IsValid(const BLooper* looper) {
    return LooperState::Find(looper) != nullptr;
}

bool BLooper::LockLooper(BLooper* looper) {
    return lock_looper(looper, B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockLooperWithTimeout(BLooper* looper, bigtime_t timeout) {
    return lock_looper(looper, timeout);
}

bool BLooper::IsIdle() const {
    std::lock_guard guard(fState->mutex);
    return fState->queue.empty() && !fState->handling;
}

bool BLooper::AllIdle() {
    return LooperState::AllIdle();
}
