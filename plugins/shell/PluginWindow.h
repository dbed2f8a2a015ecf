// The window object behind one instance of a visual plug-in. Its address is the
// instance pointer the engine passes to every entry; it holds the instance's
// settings and turn state, shows the instance's own 256 x 256 picture, and
// decides whether the instance keeps its turn. bivane's VivodaDididWindow and
// flarion's StrobeWindow add their drawing to it.
//
// Every entry holds the window's lock for its whole call, and the window's own
// thread holds it while it handles a message, so all fields are read and
// written under that lock only.
#pragma once

#include "platform/interface/Bitmap.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/support/StopWatch.h"

class PluginWindow : public BWindow {
public:
    // [thread that adds the subscriber] Builds the hidden window with its view,
    // bitmap and stopwatch. The stopwatch runs from here, so the first turn
    // includes the wait before the first frame. The most derived constructor
    // ends with Start(), so that the loop never sees a half-built object.
    PluginWindow();
    ~PluginWindow() override;

    // [window thread] The settings view's messages; everything else goes to BWindow.
    void MessageReceived(BMessage* message) override;
    // [any thread, holding the lock] Ends the instance: every later frame answers
    // -1, the open settings window is quit with it, then the window is quit and
    // the object deleted.
    void Quit() override;
    // [window thread] The close box: the window stays, but the instance is done;
    // the next frame answers -1 and the engine removes it.
    bool QuitRequested() override;

    // [host thread, holding the lock] A song change: counts towards the song
    // limit and shows the file's path as the title.
    void FileChange(char* path);
    // [thread that adds the subscriber or changes the split, holding the lock]
    // Remembers the cell's drawing rectangle and the picture's colour space.
    int32 ScreenModified(BRect frame, color_space space);
    // [caller of the configure slot, holding the lock] Registers the settings view
    // being built. Null clears it. A second view while one is open is refused
    // (false) and the window holding the open one is shown.
    bool SetHandler(BHandler* view);

    // [render thread] The main screen's palette index nearest to the colour, for
    // 8-bit pictures. Asks a BScreen made for the call.
    static uint8 ScreenIndexForColor(uint8 red, uint8 green, uint8 blue);

    // Song changes counted in the current turn.
    int32 fSongCount = 0;
    // The cell's drawing rectangle and the picture's colour space from the last
    // screen_modified; until the first one, direct answers -1.
    BRect fCellRect = BRect(0, 0, -1, -1);
    color_space fColorSpace = B_NO_COLOR_SPACE;
    // The "view" child, 256 x 256, that shows fWindowBitmap; owned by the window.
    BView* fView = nullptr;
    // The own window's picture, 256 x 256 in B_CMAP8; owned.
    BBitmap* fWindowBitmap = nullptr;
    // False after Quit or QuitRequested: every frame then answers -1.
    bool fAlive = false;
    // The instance answered B_TIMED_OUT and has not drawn since.
    bool fYielded = false;
    // Measures the current turn; owned.
    BStopWatch* fTimer = nullptr;
    // The open settings view, living in a window of its own; not owned.
    BView* fConfigView = nullptr;
    // Drawing colour 0xRRGGBBAA; the alpha byte is never used.
    uint32 fColor = 0xFFFFFFFF;
    // Length of a turn in milliseconds and song changes per turn; 0 = no limit.
    int64 fTimeLimit = 0;
    int32 fSongLimit = 0;

protected:
    // [constructing thread] Marks the instance alive and starts the message loop;
    // the window stays hidden.
    void Start();

    // The turn check, run first by RenderDirect (cells) and Render (own window).
    // B_OK lets the frame be drawn; otherwise the answer to give the engine:
    // -1 once the instance is done, B_TIMED_OUT when its turn is over.
    int32 CheckTurnDirect();
    int32 CheckTurnWindow();

private:
    int32 CheckSongLimit();
};
