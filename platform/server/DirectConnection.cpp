/*
 * Tells a window, on a thread of its own, which part of the frame buffer it may write, and tracks
 * the pixels this claims. The server stores a wanted state; Loop compares it with the delivered
 * one, and Deliver passes the change to the window and records it. The states are guarded by the
 * server's fLock, which is released around the window's hook. Start has to come first, as nothing
 * is delivered without the thread.
 */
#include "platform/server/DirectConnection.h"

#include <cstdlib>
#include <cstring>

namespace {

uint32 bits_per_pixel_of(color_space space) {
    // The 15-bit spaces take 16 bits of memory per pixel.
    return uint32(bytes_per_pixel(space) * 8);
}

clipping_rect bounds_of(const std::vector<clipping_rect>& clip) {
    RectRegion region;
    for (const clipping_rect& r : clip)
        region.Include(r);
    return region.Bounds();
}

} // namespace

bool DirectState::operator==(const DirectState& other) const {
    if (connected != other.connected)
        return false;
    // Two disconnected states are equal whatever bounds or buffer they still carry, so leftovers
    // do not cause a second stop message.
    if (!connected)
        return true;
    return bounds == other.bounds && clip == other.clip && buffer == other.buffer &&
           originX == other.originX && originY == other.originY;
}

DirectConnection::DirectConnection(WindowServer& server, WindowClient* window)
    : fServer(server), fWindow(window) {}

DirectConnection::~DirectConnection() = default;

status_t DirectConnection::Start() {
    if (fThread >= 0)
        return B_OK;
    thread_id thread = spawn_thread(ThreadEntry, "direct connection", B_DISPLAY_PRIORITY, this);
    if (thread < 0)
        return thread;
    // Stored before the thread is resumed, so OnConnectionThread already recognizes it when the
    // first hook runs.
    fThread = thread;
    return resume_thread(thread);
}

// Call with fLock held. Just the latest state is kept: one replaced before the thread gets to it
// is not delivered.
void DirectConnection::SetWanted(const DirectState& state) {
    if (state == fWanted)
        return;
    fWanted = state;
    fChanged.notify_all();
}

// Collects the pixels the window may be writing now or soon. The old clip counts until the hook
// has returned, and the new one from the moment it is wanted. States that refer to another frame
// buffer claim nothing in the current one.
void DirectConnection::AddReserved(const FrameBuffer* current, RectRegion* into) const {
    auto add = [&](const DirectState& state) {
        if (state.connected && state.buffer.get() == current) {
            for (const clipping_rect& r : state.clip)
                into->Include(r);
        }
    };
    add(fDelivered);
    add(fWanted);
    if (fInProgress)
        add(fInFlight);
}

bool DirectConnection::OnConnectionThread() const {
    return fThread >= 0 && find_thread(nullptr) == fThread;
}

// The connection thread makes the deliveries itself, so waiting on it from a hook would deadlock.
void DirectConnection::WaitSettled(std::unique_lock<std::mutex>& lock) {
    if (OnConnectionThread() || fThread < 0)
        return;
    fServer.fComposited.wait(lock, [this] { return Settled(); });
}

// Call without fLock: it is taken here, and the thread needs it to finish. With `deliver` set, a
// pending state such as a disconnect still reaches the window, because Loop ends only when wanted
// and delivered agree.
void DirectConnection::Stop(bool deliver) {
    thread_id thread;
    {
        std::lock_guard guard(fServer.fLock);
        if (!deliver)
            fWanted = fDelivered;
        fQuit = true;
        fChanged.notify_all();
        thread = fThread;
    }
    // A hook may stop its own connection; the thread cannot wait for itself.
    if (thread >= 0 && thread != find_thread(nullptr))
        wait_for_thread(thread, nullptr);
}

status_t DirectConnection::ThreadEntry(void* data) {
    static_cast<DirectConnection*>(data)->Loop();
    return B_OK;
}

void DirectConnection::Loop() {
    std::unique_lock lock(fServer.fLock);
    for (;;) {
        fChanged.wait(lock, [this] { return fQuit || !(fWanted == fDelivered); });
        if (fWanted == fDelivered)
            break; // quit with nothing left to say
        // Copied because fWanted may change while the hook runs unlocked. A newer state then
        // differs from the delivered one and gets another round.
        fInFlight = fWanted;
        fInProgress = true;
        Deliver(fDelivered, fInFlight, lock);
    }
}

// Moves and size changes are told apart by comparing corner and extent separately. Bounds going
// from (0, 0)-(99, 99) to (10, 0)-(109, 99) keep the extent 99, so the result is B_DIRECT_MODIFY |
// B_BUFFER_MOVED, 0x42, or 0x52 if the clip changed too.
uint32 DirectConnection::StateFlags(const DirectState& from, const DirectState& to) const {
    if (!to.connected)
        return B_DIRECT_STOP;
    if (!from.connected)
        return B_DIRECT_START | B_BUFFER_RESET | B_BUFFER_MOVED | B_BUFFER_RESIZED | B_CLIPPING_MODIFIED;
    uint32 state = B_DIRECT_MODIFY;
    if (from.clip != to.clip)
        state |= B_CLIPPING_MODIFIED;
    if (from.bounds.left != to.bounds.left || from.bounds.top != to.bounds.top)
        state |= B_BUFFER_MOVED;
    if (from.bounds.right - from.bounds.left != to.bounds.right - to.bounds.left ||
        from.bounds.bottom - from.bounds.top != to.bounds.bottom - to.bounds.top)
        state |= B_BUFFER_RESIZED;
    if (from.buffer != to.buffer)
        state |= B_BUFFER_RESET | B_BUFFER_MOVED;
    return state;
}

// Called and returns with the lock held; the hook runs without it.
void DirectConnection::Deliver(const DirectState& from, const DirectState& to,
                               std::unique_lock<std::mutex>& lock) {
    // A stop describes the state being taken away, with no clip rectangles.
    const DirectState& described = to.connected ? to : from;
    const size_t count = to.connected ? to.clip.size() : 0;
    // The struct already holds one rectangle, so three need room for two more. calloc zeroes the
    // fields not set below.
    const size_t size = sizeof(direct_buffer_info) + (count > 0 ? count - 1 : 0) * sizeof(clipping_rect);
    auto* info = static_cast<direct_buffer_info*>(std::calloc(1, size));
    info->buffer_state = StateFlags(from, to);
    info->driver_state =
        (from.connected && to.connected && from.buffer != to.buffer) ? uint32(B_MODE_CHANGED) : 0u;
    if (described.buffer) {
        // With origin (100, 50), 800 bytes per row and 4 per pixel, the base lies 40400 bytes
        // before the buffer, and pixel (100, 50) lands on its first byte. Integers are used
        // because that address may lie outside the allocation.
        const Surface& screen = described.buffer->surface;
        // Screen coordinates address the buffer whatever its origin.
        const uintptr_t origin = reinterpret_cast<uintptr_t>(screen.bits) -
                                 uintptr_t(intptr_t(described.originY) * screen.bytesPerRow) -
                                 uintptr_t(intptr_t(described.originX) * bytes_per_pixel(screen.space));
        info->bits = reinterpret_cast<void*>(origin);
        info->pci_bits = info->bits;
        info->bytes_per_row = screen.bytesPerRow;
        info->bits_per_pixel = bits_per_pixel_of(screen.space);
        info->pixel_format = screen.space;
    }
    info->layout = B_BUFFER_NONINTERLEAVED;
    info->orientation = B_BUFFER_TOP_TO_BOTTOM;
    info->window_bounds = described.bounds;
    info->clip_list_count = uint32(count);
    if (count > 0) {
        std::memcpy(info->clip_list, to.clip.data(), count * sizeof(clipping_rect));
        info->clip_bounds = bounds_of(to.clip);
    } else {
        info->clip_bounds = {0, 0, -1, -1};
    }
    // Keep the described frame buffer alive through the call, whatever the
    // server does meanwhile.
    std::shared_ptr<FrameBuffer> keep = described.buffer;
    lock.unlock();
    fWindow->DeliverDirect(info);
    std::free(info);
    lock.lock();
    // The claim is measured before and after the new state takes effect. If the clip shrinks from
    // x 0-99 to 0-49 and nothing else claims the rest, 50-99 becomes damage.
    RectRegion before;
    AddReserved(fServer.fFrameBuffer.get(), &before);
    fDelivered = fInFlight;
    fInProgress = false;
    RectRegion after;
    AddReserved(fServer.fFrameBuffer.get(), &after);
    // What the window gave up is the server's to paint again.
    before.Exclude(after);
    if (!before.IsEmpty())
        fServer.DamageLocked(before);
    fServer.fActivity++;
    fServer.Wake();
    // Wakes threads in WaitSettled, which sleep on the same condition as Sync.
    fServer.fComposited.notify_all();
}
