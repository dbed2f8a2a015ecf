// The window object behind one instance: its address is the instance pointer
// the engine passes to every entry. It owns the instance's Visual, its turn
// limits, colour and settings view, and shows the instance's own 256 x 256
// picture in the separate chain.
//
// Every entry holds the window's lock for its whole call, and the window's own
// thread holds it while it handles a message, so every field is read and
// written under that lock only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TurnLimits.h"
#include "platform/interface/Window.h"
#include "vxshell/Visual.h"

class BBitmap;
class BView;

namespace vxshell {

class MessageLine;

class ShellWindow : public BWindow {
public:
    // [thread that adds the instance] Hidden, its loop running.
    ShellWindow(const PluginInfo& info, std::unique_ptr<Visual> visual);
    ~ShellWindow() override;

    // [window thread] The settings view's messages.
    void MessageReceived(BMessage* message) override;
    // [any thread, locked] Ends the instance and quits an open settings window.
    void Quit() override;
    // [window thread] The close box: the instance is done; the next block
    // answers -1 and the engine removes it.
    bool QuitRequested() override;

    // The entries' bodies, each called with the window locked.
    void FileChanged() {
        fTurns.SongChanged();
        fVisual->SongChanged();
    }
    void ScreenModified(BRect frame, color_space space);
    // [render thread of the cell] 0 drawn, B_TIMED_OUT turn over, -1 done, no
    // cell yet, or a space the visual does not draw.
    int32 DrawCell(void* bits, const Block& block);
    // [separate chain's render thread] Shows the window when hidden, then draws.
    int32 DrawWindow(const Block& block);
    // [caller of the configure slot] The new settings view, or null when one is
    // open (its window then comes forward). Locks the window itself.
    BView* MakeSettingsView();

private:
    // Calls the visual's Resize when the region changed; sizes the scratch.
    void Prepare(Size size, color_space space);
    void TakeColor(BMessage* message);
    void Apply(BMessage* message);

    const PluginInfo& fInfo;
    std::unique_ptr<Visual> fVisual;
    TurnLimits fTurns;
    uint32 fColor = 0xFFFFFFFF;
    bool fAlive = false;
    // The cell from screen_modified; until then direct answers -1.
    Size fCell;
    color_space fCellSpace = B_NO_COLOR_SPACE;
    // What the visual was last resized to.
    Size fPrepared;
    color_space fPreparedSpace = B_NO_COLOR_SPACE;
    std::vector<uint32> fScratch;
    // The own window's view, owned by the window, and its 32-bit picture,
    // ours, made on the first block of the separate chain.
    BView* fView = nullptr;
    BBitmap* fBitmap = nullptr;
    // The open settings view in a window of its own, and its message line.
    BView* fConfigView = nullptr;
    MessageLine* fMessage = nullptr;
    size_t fFieldCount = 0;
};

} // namespace vxshell
