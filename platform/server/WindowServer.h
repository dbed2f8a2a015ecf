// The window server's internals: the screen, the window stack, damage and
// compositing, input routing and direct connections. Platform-internal; the
// interface kit and automation reach it, programs use AppServer.h.
//
// Locks, in the order they may be taken:
//   1. a looper's lock (client side; the server never takes one),
//   2. the server lock fLock (stack, window records, screen, input, direct state),
//   3. a window buffer's mutex (its pixels), then the font engine's mutex.
// Drawing threads take a buffer mutex and release it before they report damage
// under fLock. No thread waits for a DirectConnected while holding fLock (the
// waits release it), and the server thread never waits for one at all.
//
// WindowServer is one object; its methods are kept by what they hold:
//   WindowServer.cpp    start and stop, windows coming and going, showing and
//                       hiding, the server thread's loop and wake-ups, the overlay
//   WindowStack.cpp     the stack: geometry, visible regions, order, focus,
//                       frames, full screen and screen modes
//   Compositor.cpp      damage, painting into the frame buffer, presenting,
//                       Sync, screenshots, and finding windows for automation
//   ServerInput.cpp     input from backends and automation, the drag
//   NativeWindows.cpp   windows shown as desktop windows, and the desktop's input
//   ServerConfig.cpp    the configuration and the C entry points of AppServer.h
//   DirectConnection.cpp, InputRouter.cpp: the helpers of those names
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Message.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Surface.h"
#include "platform/kernel/OS.h"
#include "platform/server/AppServer.h"
#include "platform/server/Backend.h"
#include "platform/server/Decorator.h"
#include "platform/server/ScreenOverlay.h"
#include "platform/server/WindowClient.h"
#include "platform/server/WindowDefs.h"

class BWindow; // an identity only: the server reaches a window through its WindowClient
class DirectConnection;
class WindowServer;

// The screen's memory. Replaced (not resized) when the mode changes, so that a
// direct window may keep writing into the area it was given until it learns of
// the change; the last holder frees it.
struct FrameBuffer {
    FrameBuffer(int32 width, int32 height, color_space space);
    std::unique_ptr<uint8[]> memory;
    Surface surface;
};

// What a direct window is told: connected or not, where, what is visible.
struct DirectState {
    bool connected = false;
    clipping_rect bounds = {0, 0, -1, -1};
    std::vector<clipping_rect> clip;
    std::shared_ptr<FrameBuffer> buffer;
    // Where the buffer's pixel (0, 0) lies in screen coordinates: 0, 0 for
    // the screen's frame buffer, the content's corner for a window's own.
    int32 originX = 0, originY = 0;
    bool operator==(const DirectState& other) const;
};

// A window's own pixels, always B_RGB32 (the compositor converts to the
// screen's space). `mutex` guards the pixels and the size.
struct WindowBuffer {
    std::mutex mutex;
    std::vector<uint32> pixels;
    Surface surface;
    void Resize(int32 width, int32 height); // [mutex held] new pixels are white
};

class ServerWindow {
public:
    ServerWindow(WindowServer* server, BWindow* client);
    ~ServerWindow();

    WindowServer* const server;
    BWindow* const client;
    // How the server reaches the window; set by AddWindow, replaced by
    // MakeDirect, read and replaced under the server lock.
    std::unique_ptr<WindowClient> link;
    WindowBuffer buffer;

    // Guarded by the server lock.
    bool direct = false;                  // connected while shown (MakeDirect)
    clipping_rect frame = {0, 0, -1, -1}; // content area, screen coordinates
    std::string title;
    float titleWidth = 0;
    window_look look = B_TITLED_WINDOW_LOOK;
    window_feel feel = B_NORMAL_WINDOW_FEEL;
    uint32 flags = 0;
    bool registered = false;
    bool shown = false;
    bool fullScreen = false;
    bool connectAfterPaint = false; // a shown direct window starts once painted
    bool directFrame = false;       // wrote a frame the backend has not presented
    bool reportsFrames = false;     // says so itself (FrameDrawn), not by waiting for retraces
    clipping_rect windowedFrame = {0, 0, -1, -1};
    RectRegion drawnDamage; // window coordinates, drawn but not yet composited
    uint64 drawnSerial = 0;
    uint64 compositedSerial = 0;
    std::unique_ptr<DirectConnection> connection;

    // Native windows. Guarded by the server lock.
    uint64 nativeId = 0;
    NativeWindowState nativeSent;           // what the backend was last told
    bool nativeViewable = true;             // not minimised
    std::shared_ptr<FrameBuffer> ownDirect; // a direct window's own pixels
};

class WindowServer final : public InputSink {
public:
    // [any thread] The server, started on first use.
    static WindowServer& Get();
    // [any thread] The server if it was started, else null.
    static WindowServer* IfStarted();
    static status_t Configure(const server_config& config);
    static server_config Config();
    static status_t Stop();

    explicit WindowServer(const server_config& config);
    ~WindowServer() override;

    // Windows. [any thread, not the server thread]
    std::shared_ptr<ServerWindow> AddWindow(BWindow* client, std::unique_ptr<WindowClient> link, BRect frame,
                                            const char* title, window_look look, window_feel feel,
                                            uint32 flags);
    // Hides it (waiting for B_DIRECT_STOP), ends its connection thread and
    // forgets it; the last window also ends the server thread. Never on the
    // server or the window's connection thread.
    void RemoveWindow(ServerWindow* window);
    // `link` replaces the window's own and delivers its DirectConnected calls.
    void MakeDirect(ServerWindow* window, std::unique_ptr<WindowClient> link);
    // The direct window is being destroyed: end its connection thread without
    // another DirectConnected, and treat it as an ordinary window from now on.
    void DropDirect(ServerWindow* window);
    void ShowWindow(ServerWindow* window);
    // Returns once a direct window got B_DIRECT_STOP (at once on its own
    // connection thread, which cannot wait for itself).
    void HideWindow(ServerWindow* window);
    void ActivateWindow(ServerWindow* window);
    void MoveWindow(ServerWindow* window, int32 left, int32 top);
    void ResizeWindow(ServerWindow* window, int32 width, int32 height);
    void SetTitle(ServerWindow* window, const char* title);
    void SetLookFeelFlags(ServerWindow* window, window_look look, window_feel feel, uint32 flags);
    clipping_rect Frame(ServerWindow* window);
    bool IsActive(ServerWindow* window);
    bool IsFront(ServerWindow* window);
    status_t SetFullScreen(ServerWindow* window, bool enable);
    bool IsFullScreen(ServerWindow* window);

    // Drawing. [any thread, holding no buffer mutex]
    void ReportDamage(ServerWindow* window, const RectRegion& windowRegion);
    void Flush();
    void Sync(ServerWindow* window);
    // [any thread] A direct window wrote a new frame into its visible part
    // (null: every connected direct window may have, as a retrace wait says);
    // the backend presents that area on the server's next turn.
    void DirectFrameDrawn(ServerWindow* window);

    // Drag and drop and the pointer. [any thread]
    void StartDrag(ServerWindow* source, const BMessage& message, BPoint offset, BHandler* replyTo);
    void GetPointer(BPoint* where, uint32* buttons);

    // The screen. [any thread] Mode reads never wait for the server lock.
    int32 ScreenWidth() const { return fWidth.load(); }
    int32 ScreenHeight() const { return fHeight.load(); }
    color_space ScreenSpace() const { return fSpace.load(); }
    float RetraceRate() const { return fRetraceRate; }
    status_t SetScreenMode(int32 width, int32 height, color_space space);
    bool HasDisplay();
    std::string BackendName();
    // [any thread] For the running server and those started later.
    static void SetDisplayTitle(const std::string& title);
    // [any thread, holding no window lock] Shows `overlay` over the display
    // until its hideAt (replacing any other), or removes it (nullopt). Display
    // backends blend it over what they present; nothing else ever sees it.
    // Invalid overlays (size and pixels disagree) remove it too.
    void SetOverlay(std::optional<ScreenOverlay> overlay);

    // Input from a backend ([server thread], lock held, in Pump) ...
    void PointerEvent(BPoint where, uint32 buttons) override;
    // [fLock held] Queues a pointer event for the router, whoever made it.
    void QueuePointerLocked(BPoint where, uint32 buttons);
    void KeyEvent(bool down, const char* bytes, int32 key, uint32 modifiers) override;
    void CloseRequested() override;
    void FilesDropped(BPoint where, const std::vector<std::string>& paths) override;
    void WindowFilesDropped(uint64 id, BPoint local, const std::vector<std::string>& paths) override;
    void WindowPointerEvent(uint64 id, BPoint local, uint32 buttons) override;
    void WindowActivated(uint64 id) override;
    void WindowMoved(uint64 id, int32 left, int32 top) override;
    void WindowCloseRequested(uint64 id) override;
    void WindowExposed(uint64 id) override;
    void WindowViewable(uint64 id, bool viewable) override;
    // [any thread] Whether each window is a window of the desktop.
    bool NativeWindows();
    // ... and from automation. [any thread]
    void InjectPointer(BPoint where, uint32 buttons);
    void InjectKey(bool down, const char* bytes, int32 key, uint32 modifiers);

    // Automation. [any thread]
    bool IsIdle();
    uint64 Activity();
    std::vector<BWindow*> ShownWindows(); // front to back
    bool WindowInfo(BWindow* client, std::string* title, DecoratorGeometry* geometry);
    // The window whose loop runs on `thread`, or null.
    BWindow* WindowOfThread(thread_id thread);
    // Every window's looper is idle, or `skip` says to leave it out. The
    // windows are asked under the server lock, so none is deleted meanwhile.
    bool WindowsIdle(bool (*skip)(const BLooper*));
    // The window whose decoration or content shows at `where`, or null.
    BWindow* WindowAt(BPoint where);
    // A point where the window shows (not covered); false when none does.
    bool VisiblePoint(BWindow* client, BPoint* where);
    status_t CaptureScreen(std::vector<uint8>* rgb, int32* width, int32* height);
    status_t CaptureWindow(BWindow* client, std::vector<uint8>* rgb, int32* width, int32* height);
    void QuitAllWindows();

private:
    friend class DirectConnection;
    friend class InputRouter;

    struct InputEvent {
        uint64 window = 0; // a native window's event: the window it came to
        bool key = false;
        bool down = false;
        BPoint where;
        uint32 buttons = 0;
        std::string bytes;
        int32 code = 0;
        uint32 modifiers = 0;
    };

    // Everything below runs with fLock held.
    ServerWindow* Find(BWindow* client) const;
    DecoratorGeometry GeometryLocked(const ServerWindow* window) const;
    RectRegion VisibleLocked(const ServerWindow* window) const;
    RectRegion ReservedLocked() const;
    clipping_rect ScreenRect() const;
    int32 TierOf(const ServerWindow* window) const;
    // Brings it to the front of its tier; repaints and re-clips what changed.
    void RaiseLocked(ServerWindow* window);
    void MoveLocked(ServerWindow* window, int32 left, int32 top);
    void SetFrameLocked(ServerWindow* window, const clipping_rect& frame);
    void UpdateActiveLocked();
    void UpdateDirectLocked();
    void DamageLocked(const RectRegion& screenRegion);
    void DamageWindowLocked(const ServerWindow* window);
    // [any thread, the lock held or not: the eventfd lives as long as the
    // server] Wakes the server thread. Woken under the lock, it first waits
    // for it, so a caller that can let go of the lock first does.
    void Wake();
    // Sleeps without the lock until woken, input waits or `timeout` passes.
    void SleepLocked(std::unique_lock<std::mutex>& lock, bigtime_t timeout);
    bool HasWorkLocked() const;
    void HideLocked(ServerWindow* window);
    void WaitDirectSettled(std::unique_lock<std::mutex>& lock, ServerWindow* window);
    void ReplaceFrameBufferLocked(int32 width, int32 height, color_space space);
    void CollectWindowDamageLocked();
    void PresentDirectFramesLocked();
    // Tells a backend with native windows what changed in each window.
    void SyncNativeLocked();
    ServerWindow* FindNative(uint64 id) const;
    // A native direct window's own pixels, made to the content's size.
    std::shared_ptr<FrameBuffer> OwnDirectBufferLocked(ServerWindow* window);
    bool NativeChangedLocked() const;
    // Paints native direct windows' own pixels (only `only`'s, when given)
    // onto `copy`, whose origin lies at (dx, dy) of the screen's.
    void AddOwnDirectLocked(const Surface& copy, const ServerWindow* only, int32 dx, int32 dy);
    void PaintLocked(const RectRegion& region);
    // `part` in screen coordinates; (dx, dy) moves it onto the painter's
    // surface, whose origin the caller set to the same.
    void PaintWindowLocked(Painter& painter, ServerWindow* window, const DecoratorGeometry& geometry,
                           const RectRegion& part, int32 dx, int32 dy);
    void ProcessInputLocked();
    // Hands a new or expired overlay to the backend; the time the current one
    // goes, or B_INFINITE_TIMEOUT.
    bigtime_t UpdateOverlayLocked();
    void EnsureThreadLocked();
    void Post(ServerWindow* window, BMessage* message);

    static status_t ThreadEntry(void* data);
    void Loop(uint64 generation);

    mutable std::mutex fLock;
    int fWake = -1;                      // eventfd: the server thread's wake-up
    std::condition_variable fComposited; // Sync and the direct waits
    server_config fConfig;
    const float fRetraceRate;
    std::unique_ptr<Backend> fBackend;
    std::string fBackendName;
    std::shared_ptr<FrameBuffer> fFrameBuffer;
    std::atomic<int32> fWidth{0};
    std::atomic<int32> fHeight{0};
    std::atomic<color_space> fSpace{B_NO_COLOR_SPACE};
    int32 fWindowedWidth;
    int32 fWindowedHeight;

    std::vector<std::shared_ptr<ServerWindow>> fStack; // front first, shown or not
    ServerWindow* fActive = nullptr;                   // keys go here
    ServerWindow* fNotifiedActive = nullptr;           // the one last told it is active
    uint64 fDeferredActivation = 0; // a desktop focus change that came while a button was held
    uint32 fInjectedButtons = 0;    // held by automation's pointer: the display's waits
    bigtime_t fOwnFocusChange = 0;  // when the server last changed the focus by its own choice
    bool fTakingDesktopFocus = false;
    RectRegion fScreenDamage;
    std::deque<InputEvent> fInput;
    std::unique_ptr<class InputRouter> fRouter;
    uint64 fActivity = 0;
    std::optional<ScreenOverlay> fOverlay;
    bool fNative = false; // the backend shows each window on its own
    uint64 fNextNativeId = 1;
    std::vector<uint64> fNativeGone; // removed, not yet told to the backend
    bool fOverlayChanged = false;    // not yet handed to the backend
    bool fTurnBusy = false;

    thread_id fThread = -1;
    uint64 fThreadGeneration = 0;
    bool fThreadRunning = false;
};

// [any thread] Copies rows of the frame buffer for display or screenshots.
// Connected direct windows write their visible parts at any time, so this read
// races with them by design (as a display's scan-out does); it is kept out of
// the thread sanitizer's view for that reason alone.
void copy_frame_buffer_racy(const Surface& screen, uint8* destination);
