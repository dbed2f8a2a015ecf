// The server's life: the process-wide instance, its thread, and the windows
// joining and leaving.
#include "platform/server/WindowServer.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/app/Looper.h"
#include "platform/server/DirectConnection.h"
#include "platform/server/InputRouter.h"

namespace {

// Also the outermost lock here: Configure, Stop, SetDisplayTitle and, through Get, the constructor
// take fLock while holding it. Code that holds fLock must not call Get, IfStarted, Config or the
// like, or the two locks can deadlock.
std::mutex gServerLock; // guards the two below
// Never freed at exit: windows may outlive static destruction; app_server_stop frees it.
WindowServer* gServer = nullptr;
std::string gDisplayTitle = "Vortaxis"; // guarded by gServerLock
// Guarded by gServerLock as well. Empty until a Configure succeeds; until then each use reads the
// environment afresh.
std::optional<server_config> gConfig;

// Allocated by EnsureThreadLocked and freed by ThreadEntry, or by EnsureThreadLocked itself when
// the spawn fails. The generation is how a thread later finds out that it has been retired.
struct ThreadStart {
    WindowServer* server;
    uint64 generation;
};

// Call with gServerLock held, as it reads gConfig. A non-empty VX_BACKEND overrides the backend
// even of an explicit Configure; the other settings stay as they were.
server_config effective_config() {
    server_config config = gConfig ? *gConfig : server_config_from_environment();
    if (const char* forced = getenv("VX_BACKEND"); forced && *forced)
        config.backend = forced;
    return config;
}

} // namespace

FrameBuffer::FrameBuffer(int32 width, int32 height, color_space space) {
    // Rows are packed without padding. The array form of make_unique zeroes the memory, and the
    // surface only points into it, so the surface is good for as long as this FrameBuffer lives.
    const int32 bytesPerRow = width * bytes_per_pixel(space);
    memory = std::make_unique<uint8[]>(size_t(bytesPerRow) * size_t(height));
    surface = Surface{memory.get(), width, height, bytesPerRow, space};
}

ServerWindow::ServerWindow(WindowServer* server, BWindow* client) : server(server), client(client) {}

// Defined here because the header only declares DirectConnection, and the unique_ptr member needs
// the complete type to destroy it.
ServerWindow::~ServerWindow() = default;

void WindowBuffer::Resize(int32 width, int32 height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == surface.width && height == surface.height)
        return;
    // The old picture stays anchored at the top left. Going from 4x2 to 3x5, two rows of three
    // pixels are copied, row 1 from index 4 to index 3, and the three new rows stay white.
    std::vector<uint32> next(size_t(width) * size_t(height), 0xffffffffu);
    for (int32 y = 0; y < std::min(height, surface.height); y++) {
        const int32 count = std::min(width, surface.width);
        std::copy_n(pixels.begin() + ptrdiff_t(y) * surface.width, count,
                    next.begin() + ptrdiff_t(y) * width);
    }
    pixels.swap(next);
    // The swap changed the address of the pixels, so a surface kept from before a resize points at
    // freed memory. Read it only under the buffer's mutex.
    surface = Surface{reinterpret_cast<uint8*>(pixels.data()), width, height, width * 4, B_RGB32};
}

// A program that returns from main with windows still open does not leave
// their threads (and the server's) running into static destruction. An exit()
// on any other thread (a plug-in's, a window's) is not the program's own end:
// quitting the windows from there would wait for threads that wait for the
// exiting one, so the process ends at once with the status given.
static void quit_windows_at_exit(int status, void*) {
    // On Linux the two ids are equal on the main thread only.
    if (gettid() != getpid()) {
        char name[32] = "?";
        pthread_getname_np(pthread_self(), name, sizeof name);
        // _exit skips the stdio flush that a normal exit does, so buffered output has to be
        // written out first.
        std::fflush(nullptr);
        std::fprintf(stderr, "%s: exit(%d) called on the thread '%s'; ending without closing the windows\n",
                     program_invocation_short_name, status, name);
        _exit(status);
    }
    // IfStarted rather than Get, so that exiting does not start a server just to close no windows.
    if (WindowServer* server = WindowServer::IfStarted())
        server->QuitAllWindows();
}

WindowServer& WindowServer::Get() {
    std::lock_guard guard(gServerLock);
    if (!gServer) {
        static bool registered = false;
        // The server may be created again after Configure or Stop, but the handler must be
        // registered once per process. A failed registration leaves the flag false and is tried
        // again at the next creation.
        if (!registered)
            registered = on_exit(quit_windows_at_exit, nullptr) == 0;
        gServer = new WindowServer(effective_config());
    }
    return *gServer;
}

WindowServer* WindowServer::IfStarted() {
    std::lock_guard guard(gServerLock);
    return gServer;
}

status_t WindowServer::Configure(const server_config& config) {
    // The negated comparison for the retrace rate also rejects NaN, which a plain test for less
    // than zero would let through. Zero is accepted for the rate and for the full screen sizes,
    // but not for the width and height.
    if (config.width < 1 || config.height < 1 || config.width > 16384 || config.height > 16384 ||
        !is_supported_color_space(config.space) || config.fullScreenWidth < 0 ||
        config.fullScreenHeight < 0 || config.fullScreenWidth > 16384 || config.fullScreenHeight > 16384 ||
        !(config.retraceRate >= 0))
        return B_BAD_VALUE;
    std::lock_guard guard(gServerLock);
    if (gServer) {
        {
            // The inner scope releases fLock before the delete below, which destroys that mutex.
            // With windows present the old server and the old configuration both stay as they are.
            std::lock_guard serverGuard(gServer->fLock);
            if (!gServer->fStack.empty())
                return B_BUSY;
        }
        delete gServer;
        gServer = nullptr;
    }
    gConfig = config;
    return B_OK;
}

server_config WindowServer::Config() {
    std::lock_guard guard(gServerLock);
    // A running server's answer can differ from what was configured, since the constructor may
    // shrink the size to fit the display.
    return gServer ? gServer->fConfig : effective_config();
}

status_t WindowServer::Stop() {
    std::lock_guard guard(gServerLock);
    if (!gServer)
        return B_OK;
    {
        std::lock_guard serverGuard(gServer->fLock);
        if (!gServer->fStack.empty())
            return B_BUSY;
    }
    delete gServer;
    gServer = nullptr;
    return B_OK;
}

WindowServer::WindowServer(const server_config& config)
    : fConfig(config), fRetraceRate(config.retraceRate), fWindowedWidth(config.width),
      fWindowedHeight(config.height) {
    fRouter = std::make_unique<InputRouter>(*this);
    // Non-blocking, so that draining it after a mere timeout returns at once, and so does a write
    // to a full counter.
    fWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::lock_guard guard(fLock);
    fBackend = create_server_backend(config.backend, &fBackendName);
    fBackend->GuardFlashes(!config.allowFlashing);
    int32 usableWidth, usableHeight;
    // Decided before the frame buffer is made, as its size follows from it. A configured 1920x1200
    // on a usable 1366x700 becomes 1366x700; on a usable 500x400 it becomes 640x480. A configured
    // 320x200 stays, because the outer minimum never enlarges.
    if (config.fitDisplay && fBackend->UsableDisplaySize(&usableWidth, &usableHeight)) {
        // A display smaller than VGA still gets a VGA screen, scaled down to it:
        // smaller, the windows the callers place would fall off its edges.
        fConfig.width = fWindowedWidth = std::min(config.width, std::max<int32>(usableWidth, 640));
        fConfig.height = fWindowedHeight = std::min(config.height, std::max<int32>(usableHeight, 480));
    }
    ReplaceFrameBufferLocked(fConfig.width, fConfig.height, config.space);
    if (fBackend->Start(fFrameBuffer->surface, this) != B_OK) {
        fBackend = create_server_backend("headless", &fBackendName);
        fBackend->Start(fFrameBuffer->surface, this);
    }
    // Asked only now, since the fallback above may have replaced the backend.
    fNative = fBackend->NativeWindows();
    // Made under gServerLock (Get), which guards the title.
    fBackend->SetTitle(gDisplayTitle.c_str());
    PaintLocked(RectRegion(ScreenRect()));
}

void WindowServer::SetDisplayTitle(const std::string& title) {
    std::lock_guard guard(gServerLock);
    gDisplayTitle = title;
    if (gServer) {
        std::lock_guard serverGuard(gServer->fLock);
        gServer->fBackend->SetTitle(title.c_str());
        gServer->Wake(); // the backend may have read input meanwhile
    }
}

WindowServer::~WindowServer() {
    std::lock_guard guard(fLock);
    fBackend->Stop();
    if (fWake >= 0)
        close(fWake);
}

void WindowServer::SetOverlay(std::optional<ScreenOverlay> overlay) {
    if (overlay && !overlay->IsValid())
        overlay.reset();
    std::lock_guard guard(fLock);
    if (!overlay && !fOverlay)
        return;
    fOverlay = std::move(overlay);
    fOverlayChanged = true;
    Wake();
    // With no window there is no server thread to hand it over.
    if (!fThreadRunning)
        UpdateOverlayLocked();
}

bigtime_t WindowServer::UpdateOverlayLocked() {
    // Expiry is checked before the change flag, so an overlay whose time is up is withdrawn from
    // the backend in this same call. The returned time lets Loop sleep no longer than the overlay
    // should show.
    if (fOverlay && system_time() >= fOverlay->hideAt) {
        fOverlay.reset();
        fOverlayChanged = true;
    }
    if (fOverlayChanged) {
        fOverlayChanged = false;
        fBackend->SetOverlay(fOverlay ? &*fOverlay : nullptr);
    }
    return fOverlay ? fOverlay->hideAt : B_INFINITE_TIMEOUT;
}

std::shared_ptr<ServerWindow> WindowServer::AddWindow(BWindow* client, std::unique_ptr<WindowClient> link,
                                                      BRect frame, const char* title, window_look look,
                                                      window_feel feel, uint32 flags) {
    auto window = std::make_shared<ServerWindow>(this, client);
    window->link = std::move(link);
    clipping_rect pixels = RectRegion::ToPixels(frame);
    // Edges are inclusive, so an empty frame becomes one pixel: left 10 and right 9 turn into left
    // 10 and right 10, a width of 10 - 10 + 1 = 1.
    if (RectRegion::IsEmpty(pixels))
        pixels = {pixels.left, pixels.top, pixels.left, pixels.top};
    {
        std::lock_guard bufferGuard(window->buffer.mutex);
        window->buffer.Resize(pixels.right - pixels.left + 1, pixels.bottom - pixels.top + 1);
    }
    std::lock_guard guard(fLock);
    window->frame = pixels;
    window->windowedFrame = pixels;
    window->title = title ? title : "";
    window->titleWidth = decorator_title_width(window->title);
    window->look = look;
    window->feel = feel;
    window->flags = flags;
    window->registered = true;
    window->nativeId = fNextNativeId++;
    // A new window goes in front of its tier (B_AVOID_FRONT ones behind
    // everything), hidden until shown.
    fStack.push_back(window);
    // A B_AVOID_FRONT window stays at the very back only in tier 0; in a higher tier it is raised
    // like the others.
    if (!(flags & B_AVOID_FRONT) || TierOf(window.get()) > 0)
        RaiseLocked(window.get());
    EnsureThreadLocked();
    fActivity++;
    return window;
}

void WindowServer::RemoveWindow(ServerWindow* window) {
    std::unique_lock lock(fLock);
    if (!window->registered)
        return;
    HideLocked(window);
    WaitDirectSettled(lock, window);
    // Taken out under the lock but stopped only after the unlock below. The window's record no
    // longer refers to it in between.
    std::unique_ptr<DirectConnection> connection = std::move(window->connection);
    window->registered = false;
    // Holds the stack's reference until this method returns, so that erasing the entry cannot
    // destroy the window while it is still used below.
    std::shared_ptr<ServerWindow> keep;
    for (auto it = fStack.begin(); it != fStack.end(); ++it) {
        if (it->get() == window) {
            keep = *it;
            fStack.erase(it);
            break;
        }
    }
    fRouter->WindowGone(window);
    if (fNative)
        fNativeGone.push_back(window->nativeId);
    if (fActive == window)
        fActive = nullptr;
    UpdateActiveLocked();
    fActivity++;
    thread_id serverThread = -1;
    // Loop compares its generation after each turn, so the retired thread finishes a turn before
    // it breaks out. Clearing fThreadRunning now lets an AddWindow that comes in after the unlock
    // start a fresh thread instead of relying on the ending one.
    if (fStack.empty() && fThreadRunning) {
        // The last window: the thread paints what is left and ends.
        fThreadGeneration++;
        fThreadRunning = false;
        serverThread = fThread;
        fThread = -1;
    }
    Wake();
    fComposited.notify_all();
    // The server thread needs fLock to finish its last turn; waiting for it below with the lock
    // held would never end.
    lock.unlock();
    if (connection)
        connection->Stop(false);
    if (serverThread >= 0)
        wait_for_thread(serverThread, nullptr);
}

void WindowServer::MakeDirect(ServerWindow* window, std::unique_ptr<WindowClient> link) {
    std::lock_guard guard(fLock);
    window->link = std::move(link);
    window->direct = true;
}

void WindowServer::DropDirect(ServerWindow* window) {
    std::unique_ptr<DirectConnection> connection;
    {
        std::lock_guard guard(fLock);
        window->direct = false;
        window->connectAfterPaint = false;
        window->ownDirect.reset();
        connection = std::move(window->connection);
        fActivity++;
    }
    if (connection)
        connection->Stop(false);
    // The lock was let go while the connection stopped, so the window may have been hidden or
    // removed meanwhile and is checked again before it is repainted as an ordinary one.
    std::lock_guard guard(fLock);
    if (window->registered && window->shown)
        DamageWindowLocked(window);
}

void WindowServer::ShowWindow(ServerWindow* window) {
    std::lock_guard guard(fLock);
    if (!window->registered || window->shown)
        return;
    window->shown = true;
    if (!(window->flags & B_AVOID_FRONT))
        RaiseLocked(window);
    if (!(window->flags & B_AVOID_FOCUS))
        fActive = window;
    if (window->direct) {
        // Made at the first show and kept across hiding, so later shows only start it again. Loop
        // clears connectAfterPaint once it has painted and then updates the direct windows.
        if (!window->connection)
            window->connection = std::make_unique<DirectConnection>(*this, window->link.get());
        window->connection->Start();
        window->connectAfterPaint = true;
    }
    DamageWindowLocked(window);
    UpdateActiveLocked();
    UpdateDirectLocked();
    fActivity++;
    Wake();
}

void WindowServer::HideWindow(ServerWindow* window) {
    std::unique_lock lock(fLock);
    HideLocked(window);
    WaitDirectSettled(lock, window);
}

void WindowServer::HideLocked(ServerWindow* window) {
    if (!window->shown)
        return;
    DamageWindowLocked(window);
    window->shown = false;
    window->connectAfterPaint = false;
    fRouter->WindowHidden(window);
    if (fActive == window)
        fActive = nullptr;
    // Only a window that was told it is active hears that it no longer is. Forgetting it here
    // keeps the same news from being sent twice.
    if (fNotifiedActive == window) {
        BMessage message(B_WINDOW_ACTIVATED);
        message.AddBool("active", false);
        Post(window, &message);
        fNotifiedActive = nullptr;
    }
    UpdateActiveLocked();
    UpdateDirectLocked();
    fActivity++;
    Wake();
}

void WindowServer::WaitDirectSettled(std::unique_lock<std::mutex>& lock, ServerWindow* window) {
    if (window->connection)
        window->connection->WaitSettled(lock);
}

void WindowServer::EnsureThreadLocked() {
    if (fThreadRunning)
        return;
    auto* start = new ThreadStart{this, ++fThreadGeneration};
    thread_id thread = spawn_thread(ThreadEntry, "window server", B_DISPLAY_PRIORITY, start);
    if (thread < 0) {
        delete start;
        return;
    }
    // The spawned thread stays suspended until resume_thread, so both fields are set before it
    // runs. When spawning fails they are left alone, and the next AddWindow tries again.
    fThread = thread;
    fThreadRunning = true;
    resume_thread(thread);
}

status_t WindowServer::ThreadEntry(void* data) {
    ThreadStart start = *static_cast<ThreadStart*>(data);
    delete static_cast<ThreadStart*>(data);
    start.server->Loop(start.generation);
    return B_OK;
}

void WindowServer::Loop(uint64 generation) {
    std::unique_lock lock(fLock);
    for (;;) {
        // The order within a turn matters: input comes before damage is collected, so what it
        // changes is painted in the same turn, and direct windows are connected only after the
        // painting.
        fTurnBusy = true;
        const bigtime_t overlayEnds = UpdateOverlayLocked();
        fBackend->Pump();
        ProcessInputLocked();
        SyncNativeLocked();
        CollectWindowDamageLocked();
        if (!fScreenDamage.IsEmpty()) {
            RectRegion damage;
            // Swapped out first, so that damage added while painting lands in the emptied region
            // and is kept for the next turn.
            std::swap(damage, fScreenDamage);
            PaintLocked(damage);
        }
        PresentDirectFramesLocked();
        bool started = false;
        for (const auto& window : fStack) {
            if (window->connectAfterPaint) {
                window->connectAfterPaint = false;
                started = true;
            }
        }
        if (started)
            UpdateDirectLocked();
        fTurnBusy = false;
        fComposited.notify_all();
        if (fThreadGeneration != generation)
            break;
        if (fThreadGeneration != generation || HasWorkLocked() || fBackend->InputWaiting())
            continue;
        // The shorter of the backend's interval and the overlay's remaining time wins. An interval
        // of 10000 microseconds with 3000 left for the overlay sleeps 3000; an infinite interval
        // does too.
        bigtime_t sleep = fBackend->PollInterval();
        if (overlayEnds != B_INFINITE_TIMEOUT) {
            const bigtime_t untilHidden = std::max<bigtime_t>(overlayEnds - system_time(), 0);
            sleep = sleep == B_INFINITE_TIMEOUT ? untilHidden : std::min(sleep, untilHidden);
        }
        SleepLocked(lock, sleep);
    }
    fBackend->ThreadEnding();
}

bool WindowServer::HasWorkLocked() const {
    // Must cover whatever is left for a turn to do: Loop sleeps when this is false, and IsIdle
    // reports the server idle by it.
    if (!fInput.empty() || !fScreenDamage.IsEmpty() || fOverlayChanged || NativeChangedLocked())
        return true;
    for (const auto& window : fStack) {
        if (window->drawnSerial != window->compositedSerial || window->connectAfterPaint ||
            window->directFrame)
            return true;
    }
    return false;
}

void WindowServer::Wake() {
    const uint64_t one = 1;
    // A full counter still wakes the sleeper; nothing is lost.
    if (fWake >= 0)
        (void)!write(fWake, &one, sizeof one);
}

void WindowServer::SleepLocked(std::unique_lock<std::mutex>& lock, bigtime_t timeout) {
    pollfd waits[2] = {{fWake, POLLIN, 0}, {fBackend->InputHandle(), POLLIN, 0}};
    // A backend without an input handle gives a negative one, and then only the eventfd is polled.
    const nfds_t count = waits[1].fd >= 0 ? 2 : 1;
    int milliseconds = -1;
    if (timeout != B_INFINITE_TIMEOUT)
        milliseconds = int(std::min<bigtime_t>((std::max<bigtime_t>(timeout, 0) + 999) / 1000, 1 << 30));
    lock.unlock();
    while (poll(waits, count, milliseconds) < 0 && errno == EINTR) {
    }
    // Resets the counter before the lock is taken again. A Wake that comes after this read leaves
    // the counter set, so the next poll returns at once; one between the unlock and the poll is
    // kept in the same way.
    uint64_t drained;
    (void)!read(fWake, &drained, sizeof drained);
    lock.lock();
}

void WindowServer::Post(ServerWindow* window, BMessage* message) {
    fActivity++;
    window->link->WindowLooper()->PostMessage(message);
}

bool WindowServer::IsIdle() {
    std::lock_guard guard(fLock);
    if (fTurnBusy || HasWorkLocked())
        return false;
    // Direct windows also count as busy until their connections have settled, even when the server
    // thread has nothing to do.
    for (const auto& window : fStack) {
        if (window->connection && !window->connection->Settled())
            return false;
    }
    return true;
}

uint64 WindowServer::Activity() {
    std::lock_guard guard(fLock);
    return fActivity;
}

bool WindowServer::HasDisplay() {
    std::lock_guard guard(fLock);
    return fBackend->HasDisplay();
}

std::string WindowServer::BackendName() {
    std::lock_guard guard(fLock);
    return fBackendName;
}

void WindowServer::QuitAllWindows() {
    // Collected under fLock but quit without it, because a looper's lock comes before fLock in the
    // order.
    std::vector<BLooper*> clients;
    {
        std::lock_guard guard(fLock);
        for (const auto& window : fStack)
            clients.push_back(window->link->WindowLooper());
    }
    const thread_id me = find_thread(nullptr);
    for (BLooper* client : clients) {
        if (!BLooper::LockLooper(client))
            continue; // gone meanwhile
        // A window's own thread cannot quit it from here and go on.
        if (client->Thread() == me) {
            client->Unlock();
            continue;
        }
        // Quit is called on the locked looper and ends it together with its lock, so no Unlock
        // follows.
        client->Quit();
    }
}
