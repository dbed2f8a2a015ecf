// FFTVisual: the engine. One object per instantiate: a direct window that owns
// its parts (the headers say what each holds, who writes it and under which
// lock):
//   render crew        engine/render_crew.h        the 65 render threads and their semaphores
//   subscriber chains  engine/subscriber_chains.h  the 65 chains and the cells' cursors
//   plug-in shelf      engine/plugin_shelf.h       the loaded images and the available list
//   screen link        engine/screen_link.h        the window's place in the frame buffer
//   spectrum frame     engine/frequency_frame.h     the frame being drawn
//   handler list       engine/handler_list.h       who hears of chain changes
// and, itself, the picture (fBitmap, split into cells by fMiniMode) and the
// locks. How a frame reaches the render threads: engine/frame_handoff.h.
//
// Where the methods live:
//   FFTVisual.cpp      construction, messages, closing, quitting, teardown
//   Input.cpp          Input and the frame (transform, hand-off); SpectrumFrame
//   RenderWorkers.cpp  the render threads' loops, FileChanged
//   render_crew.cpp    RenderCrew: starting, stopping and pacing the threads
//   DirectOutput.cpp   DirectConnected and the copies to the screen; ScreenLink
//   MiniScreen.cpp     the split: ScreenChanged, MiniBounds
//   Subscribers.cpp    chain operations, the available list; SubscriberChains
//   handler_list.cpp   HandlerList
//   LoadPlugins.cpp    loading and unloading the plug-in images
//
// Locks, in the order they are taken when more than one is held:
//   "connect lock"  the screen link and every copy to the screen;
//   "data lock"     the frame, the chains, the cursors, fMiniMode and fBitmap.
//                   The transform holds it for a whole render phase; while it
//                   does, the render threads edit their own chains without it.
// Input alone takes the connect lock after the data lock, and then only
// without waiting. The handler list has a lock of its own that is never held
// while any of the two above is awaited.
#pragma once

#include <atomic>

#include "engine/CellLayout.h"
#include "engine/frequency_frame.h"
#include "engine/handler_list.h"
#include "engine/plugin_shelf.h"
#include "engine/render_crew.h"
#include "engine/screen_link.h"
#include "engine/subscriber_chains.h"
#include "interface/plugin_interface.h"
#include "platform/game/DirectWindow.h"
#include "platform/kernel/OS.h"

class BBitmap;
class BDirectory;
class BHandler;
class EventView;

// Change notice posted to every registered handler when a chain changed.
enum : uint32 { kChangeNotice = make_type_code('U', 'P', 'D', 'T') };
// Messages handled by the engine window.
enum : uint32 {
    kFullScreenMessage = make_type_code('F', 'U', 'L', 'L'),
    kScreenMessage = make_type_code('S', 'C', 'R', 'N'),
};
// The int32 field of 'SCRN': the new mini_screen mode.
#define VX_MINI_FIELD "Mini"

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

    // [host thread, construction] Loads every image of the shelf's folder,
    // then every image of the user's folder.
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
    // [as CopyPicture] The picture's cells as the copy reads them; false when
    // nothing is to be copied (no picture, no frame buffer, another pixel size).
    bool CopyLayout(CellLayout* cells);
    // [cell thread `cell` while the frame thread holds both locks for a frame
    // with fLink.cellsCopy; or as CopyPicture] One cell of the copy.
    void CopyCell(int32 cell, const CellLayout& cells);
    // [frame thread, after the cells are done, holding both locks] Copies the
    // cells that no thread drew this frame.
    void CopyIdleCells();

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

    RenderCrew fCrew;
    SubscriberChains fChains;
    PluginShelf fShelf;
    ScreenLink fLink;
    SpectrumFrame fSpectrum;
    HandlerList fHandlers;

    // The picture the cells draw into and the copy reads; replaced by the
    // connection thread when the window's size or pixel format changes.
    BBitmap* fBitmap = nullptr;
    mini_screen fMiniMode = 0;
    sem_id fDataLock = -1;
    sem_id fConnectLock = -1;
    // Kept in the engine's set of semaphores, but no frame takes it: the
    // cells' hand-off is the only thing it could guard, and nothing else ever
    // waited for it.
    sem_id fDirectLock = -1;
    // Set while the server's connection thread holds the data lock to replace
    // or copy the picture: a short job with no frame in progress, which Input
    // waits out instead of dropping the block.
    std::atomic<bool> fConnectionHoldsData = false;
    std::atomic<bool> fQuitting = false;
    EventView* fEventView = nullptr;
};

// [any thread] The latest engine, or null once it is deleted.
extern "C" __attribute__((visibility("default"))) FFTVisual* win;
