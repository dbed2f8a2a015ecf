// FFTVisual: the engine. One object per instantiate: a direct window that owns
// the off-screen picture, the 65 render threads and the semaphores that pace
// them, the subscriber chains and the list of available visual plug-ins.
//
// Locks, in the order they are taken when more than one is held:
//   "connect lock"  the frame-buffer description (fFrameBits ... fClipList) and
//                   every copy to the screen;
//   "data lock"     the frame, the chains, the cursors, fMiniMode and fBitmap.
//                   The transform holds it for a whole render phase; while it
//                   does, the render threads edit their own chains without it.
// The handler list has a lock of its own (fHandlerLock) that is never held
// while any of the two above is awaited.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "interface/plugin_interface.h"
#include "platform/game/DirectWindow.h"
#include "platform/interface/Screen.h"
#include "platform/kernel/OS.h"
#include "platform/kernel/image.h"

class BBitmap;
class BDirectory;
class BHandler;
class EventView;
class FFTVisual;

enum { kCellCount = 64 };

// Change notice posted to every registered handler when a chain changed.
enum : uint32 { kChangeNotice = make_type_code('U', 'P', 'D', 'T') };
// Messages handled by the engine window.
enum : uint32 {
    kFullScreenMessage = make_type_code('F', 'U', 'L', 'L'),
    kScreenMessage = make_type_code('S', 'C', 'R', 'N'),
};
// The int32 field of 'SCRN': the new mini_screen mode.
#define VX_MINI_FIELD "Mini"

// One subscriber: a visual plug-in instance in a chain. Also the node of the
// available list, where only `descriptor` and `next` are used.
struct subscriber_list {
    plugin_descriptor* descriptor;
    void* data;
    visual_ops* ops;
    subscriber_list* next;
};

// Ends the node's instance through its descriptor (a descriptor without
// destroy keeps its instance) and frees the node.
void destroy_subscriber(subscriber_list* node);

// The argument of a cell render thread: record i always holds i.
struct mini_thread_args {
    int32 cell;
    FFTVisual* owner;
};

struct handler_node {
    BHandler* handler;
    handler_node* next;
};

struct image_node {
    image_id image;
    image_node* next;
};

// [any thread] Thread entries; they run until the teardown kills them.
status_t _mini_thread_func(void* arg);
status_t _ind_thread_func(void* arg);

class FFTVisual : public BDirectWindow {
public:
    // [host thread] Builds the hidden window, starts the render threads and
    // loads the plug-ins from "FFT Plugins" beside the running program, then
    // from the user's own "FFT Plugins" folder.
    FFTVisual();
    // [host thread, from Quit] Waits for a frame in progress, destroys every
    // subscriber, stops the threads and frees everything the engine owns.
    ~FFTVisual() override;

    // [window thread] 'FULL' and 'SCRN'; every other message is ignored.
    void MessageReceived(BMessage* message) override;
    // [host thread] Stops frames, quits the control panel's windows and then the
    // window itself, which deletes the engine.
    void Quit() override;
    // [window thread] The close box only hides the window and refuses every
    // further block; always false.
    bool QuitRequested() override;
    // [server's connection thread] Takes the frame-buffer description over
    // under the connect lock; may wait for the data lock to replace the picture.
    void DirectConnected(direct_buffer_info* info) override;

    // [host audio thread] Transforms one block, has every chain draw it and
    // copies the picture to the screen. Never waits for the data lock (a busy
    // lock drops the block); waits for the render threads and the retrace.
    // 0 when the block was drawn or dropped, -1 once the engine is quitting.
    // One block at a time: the copy of a frame must not meet the drawing of
    // the next, so the host calls filter from one thread at a time.
    int32 Input(const int16* samples, int32 count);

    // [render threads] The workers' loops and one cell's frame.
    void RenderMiniWindow(uint32 cell);
    int32 RenderWindow(uint32 cell, uint32 len);
    void RenderIndependantWindow();
    // [host thread] Tells the drawing subscribers that the song changed; waits
    // for a frame in progress.
    void FileChanged(char* path);

    // Chain operations. `chain`: 0 to 63 a cell chain, negative the separate
    // chain, above 63 none. `position`: 0 is the head.
    // [control panel's window thread] Instantiates `descriptor` and links it
    // in at `position` (appending past the end). Waits for a frame in
    // progress. Posts 'UPDT' first for a cell chain, and shows the window.
    bool AddSubscriber(plugin_descriptor* descriptor, int32 chain, uint32 position);
    // [control panel's window thread] Unlinks the entry under the data lock and
    // destroys it after releasing the lock. Posts nothing.
    bool RemoveSubscriber(int32 chain, uint32 position);
    // [render thread owning `chain`, inside a frame] Unlinks and destroys the
    // entry, posts 'UPDT'; answers its successor. Takes no lock.
    subscriber_list* RemoveInternalSubscriber(int32 chain, uint32 position);
    // [control panel's window thread] Queries; each waits for a frame in
    // progress so that no render thread frees the node being read.
    plugin_descriptor* GetSubscriber(int32 chain, int32 position);
    int32 GetSubscriberCount(int32 chain);
    // The instance's settings view (the caller owns it), or null.
    BView* GetConfigure(int32 chain, uint32 position);
    bool HasConfigure(int32 chain, uint32 position);
    // [any thread] The available list; fixed after construction, read without lock.
    plugin_descriptor* GetPlugin(int32 position);
    int32 GetPluginCount();
    // [any thread] Registers a handler for 'UPDT' notices (newest first; no
    // duplicate check). Unregister before the handler is deleted: after
    // PseudoRemoveHandler returns, no notice is posted to it any more.
    void PseudoAddHandler(BHandler* handler);
    void PseudoRemoveHandler(BHandler* handler);

    // [host thread, construction] Loads every image in fPluginDir, then every
    // image in fUserPluginDir.
    void LoadPlugins();

    // [caller holding the data lock] Stores `mode`, clears the picture and tells
    // every cell subscriber its new cell rectangle. The window's own
    // ScreenChanged (a screen mode change) keeps its meaning beside it.
    void ScreenChanged(mini_screen mode);
    using BDirectWindow::ScreenChanged;
    // [caller holding the data lock] The cell rectangle for divisor d (1, 2, 4, 8).
    BRect MiniBounds(int32 d);

    // [connection thread, holding the connect lock] Takes a start, modify or stop over.
    void SwitchContext(direct_buffer_info* info);
    // [host audio thread, holding the connect lock, connected] Copies the picture
    // into the visible parts of the window; waits for the retrace. Always 0.
    int32 RenderDirectWindow();
    // [holding the connect lock and the data lock, or the connect lock after a
    // frame] The copy itself. Never blocks.
    void CopyPicture();

private:
    friend struct FFTVisualInspector; // tests read the fields

    bool AddSubscriber(subscriber_list** head, plugin_descriptor* descriptor, int32 chain, uint32 position);
    subscriber_list** ChainHead(int32 chain);
    void PostUpdate();
    void FindPluginDirectory();
    void LoadPluginFolder(BDirectory* folder);
    void StartRenderThreads();
    void RenderFrame(const int16* samples, int32 count);
    void HandOffFrame();
    void DestroyChain(subscriber_list** head);
    // Empties the descriptor list and unloads every image in the image list.
    void UnloadPlugins();
    void ReleasePlugins();

    int32 fClipCount;
    int32 fFrameCount;
    int32 fBytesPerRow;
    int32 fBytesPerPixel;
    uint8* fFrameBits;
    std::atomic<bool> fConnected;
    std::atomic<bool> fQuitting;
    // Set while the server's connection thread holds the data lock to replace
    // or copy the picture: a short job with no frame in progress, which Input
    // waits out instead of dropping the block.
    std::atomic<bool> fConnectionHoldsData;
    int16* fFrame; // fFrameStore's data while a frame is drawn, null otherwise
    const int16* fLastInput;
    clipping_rect* fClipList;
    clipping_rect fWindowBounds;
    BBitmap* fBitmap;
    sem_id fMiniSem;
    sem_id fIndependentSem;
    sem_id fDirectSem;
    sem_id fIndirectSem;
    sem_id fDirectLock;
    sem_id fDataLock;
    sem_id fConnectLock;
    // Where each cell thread waits for its next frame (engine/frame_handoff.h):
    // while its cell is in use (true), on the shared start semaphore of the
    // next frame's turn, fMiniSem or fMiniSemOdd; otherwise on its own "idle
    // cell sem". Written by the frame thread before it starts a frame; read
    // by the cell thread before it reports that frame done.
    std::atomic<bool> fCellShared[kCellCount];
    sem_id fCellIdleSems[kCellCount];
    sem_id fMiniSemOdd;
    // The turn of the frame being drawn (0: fMiniSem, 1: fMiniSemOdd) and of
    // the next one. Frame thread only; the cells read fFrameTurn after their
    // start, which orders it.
    uint32 fFrameTurn = 0;
    uint32 fNextTurn = 0;
    thread_id fMiniThreads[kCellCount];
    thread_id fIndependentThread;
    image_node* fAddOnImages;
    handler_node* fHandlers;
    BDirectory* fPluginDir;
    // Ours: the user's folder ($XDG_DATA_HOME/vortaxis/FFT Plugins), null when
    // it does not exist. Never created: only the user makes it.
    BDirectory* fUserPluginDir;
    EventView* fEventView;
    subscriber_list* fPlugins;
    subscriber_list* fCells[kCellCount];
    subscriber_list* fIndependent;
    subscriber_list* fCursors[kCellCount];
    mini_thread_args fMiniArgs[kCellCount];
    mini_screen fMiniMode;

    // Made once: a BScreen per frame would take the server's lock each time.
    BScreen fScreen;

    // Under the data lock: the transform's working arrays and the frame.
    std::vector<float> fLeft;
    std::vector<float> fRight;
    std::vector<int16> fFrameStore;

    // Ours alone: the handler list's lock.
    std::mutex fHandlerLock;
};

// [any thread] The latest engine, or null once it is deleted.
extern "C" __attribute__((visibility("default"))) FFTVisual* win;
