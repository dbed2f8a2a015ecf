// One direct window's connection thread: it calls the window's
// DirectConnected whenever the state the server wants for the window differs
// from the one last delivered. Each direct window has its own, so a hook that
// blocks on the program's locks holds up nothing else in the server.
//
// Every member but Stop() is called with the server lock held.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/kernel/OS.h"
#include "platform/server/WindowServer.h"

class DirectConnection {
public:
    DirectConnection(WindowServer& server, WindowClient* window);
    // The thread must have been stopped.
    ~DirectConnection();
    DirectConnection(const DirectConnection&) = delete;
    DirectConnection& operator=(const DirectConnection&) = delete;

    // Starts the thread (once).
    status_t Start();
    // Hands a new wanted state over; never waits.
    void SetWanted(const DirectState& state);
    const DirectState& Wanted() const { return fWanted; }
    // Nothing to deliver and no call in progress.
    bool Settled() const { return !fInProgress && fWanted == fDelivered; }
    // Adds the screen area the window may be writing on `current`: its last
    // delivered clip, the one being delivered and the one wanted.
    void AddReserved(const FrameBuffer* current, RectRegion* into) const;
    // Waits (releasing the server lock) until settled. At once on the
    // connection thread itself.
    void WaitSettled(std::unique_lock<std::mutex>& lock);
    bool OnConnectionThread() const;

    // [server lock not held] Ends the thread. Without `deliver`, anything not
    // yet delivered is dropped (the window is being destroyed).
    void Stop(bool deliver);

private:
    static status_t ThreadEntry(void* data);
    void Loop();
    uint32 StateFlags(const DirectState& from, const DirectState& to) const;
    void Deliver(const DirectState& from, const DirectState& to, std::unique_lock<std::mutex>& lock);

    WindowServer& fServer;
    WindowClient* const fWindow;
    std::condition_variable fChanged;
    thread_id fThread = -1;
    DirectState fWanted;
    DirectState fDelivered;
    DirectState fInFlight;
    bool fInProgress = false;
    bool fQuit = false;
};
