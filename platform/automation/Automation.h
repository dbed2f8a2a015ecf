// Drives the user interface as a person would, for tests and the player's
// scripts. Every action goes through the window server's input path (pointer
// and keys), never around it, and waits for idle before it returns: every
// looper idle (BLooper::AllIdle) and the server with no input, damage or
// direct-window change pending, seen twice in a row.
//
// [any thread that holds no window lock] Every call. A call that cannot be
// carried out (no such window or view, a point off the screen) answers an
// error and does nothing. Waits are bounded by Timeout() (B_TIMED_OUT).
//
// While an Automation object exists, automation counts as active: alerts then
// show real windows even without a display.
#pragma once

#include <string>
#include <vector>

#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"
#include "platform/support/SupportDefs.h"

class BView;
class BWindow;

class Automation {
public:
    Automation();
    ~Automation();
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    // How long a wait for idle may take before B_TIMED_OUT; 10 s by default.
    void SetTimeout(bigtime_t timeout) { fTimeout = timeout; }
    bigtime_t Timeout() const { return fTimeout; }

    status_t WaitForIdle();

    // The frontmost shown window with exactly this title, or null. The pointer
    // is valid while the window lives; lock it (BLooper::LockLooper) to use it.
    BWindow* FindWindow(const char* title);
    // Titles of the shown windows, front to back.
    std::vector<std::string> WindowTitles();
    // True while the window's thread waits in an alert's Go(): it holds its
    // own lock until the alert is answered, so nothing can look inside it.
    bool WaitsForAlert(BWindow* window);
    // [locks the window, waiting at most Timeout()] The first view of `window`
    // named `name`, or whose Label() is `label`, or null. Hidden views are
    // skipped by the label search.
    BView* FindView(BWindow* window, const char* name);
    BView* FindViewByLabel(BWindow* window, const char* label);

    // Decoration geometry of a shown window in screen coordinates (invalid
    // rectangles when it has none): the tab, its close box, and the content
    // area with the border around it.
    BRect TabFrame(BWindow* window);
    BRect CloseBoxFrame(BWindow* window);
    BRect BorderFrame(BWindow* window);

    // Clicks the window's tab (beside the close box) to bring it to the front.
    status_t Front(const char* title);
    // Drags the tab so that the content area's left-top lands at (x, y).
    status_t MoveWindow(const char* title, float x, float y);
    // Presses and releases the close box (the window's QuitRequested decides).
    status_t ClickCloseBox(const char* title);

    // Pointer actions at screen points; Click presses and releases there.
    status_t MouseDown(BPoint screenPoint, uint32 buttons = 1);
    status_t MouseMove(BPoint screenPoint);
    status_t MouseUp(BPoint screenPoint);
    status_t Click(BPoint screenPoint, uint32 buttons = 1);
    // `point` in the window's coordinates (its content area).
    status_t Click(BWindow* window, BPoint point);
    // The middle of the view's visible part.
    status_t ClickView(BView* view);
    // The middle of a view's visible part in screen coordinates.
    status_t ViewCenter(BView* view, BPoint* screenPoint);
    // Press at `from`, move there in a few steps, release at `to`.
    status_t Drag(BPoint from, BPoint to);

    // Down and up for each UTF-8 character (or the special key bytes of
    // InterfaceDefs.h), to the front window's focus view.
    status_t KeyPress(const char* chars, uint32 modifiers = 0);
    status_t KeyDown(const char* bytes, uint32 modifiers = 0);
    status_t KeyUp(const char* bytes, uint32 modifiers = 0);
    // Down and up of the function key `key` (B_F1_KEY ... B_PAUSE_KEY): its
    // bytes are B_FUNCTION_KEY, its key code `key`.
    status_t FunctionKeyPress(int32 key, uint32 modifiers = 0);
    // Clicks the view (giving it focus, as text controls take it) and types.
    status_t TypeText(BView* view, const char* text);

    // PNG of the whole screen, or of one window alone (its decoration and
    // content as they would look with nothing in front).
    status_t Screenshot(const char* path);
    status_t WindowShot(const char* title, const char* path);
    // The screen's pixels as packed R, G, B triples, or one pixel.
    status_t ReadScreen(std::vector<uint8>* rgb, int32* width, int32* height);
    rgb_color PixelAt(int32 x, int32 y);

    // [any thread] True while any Automation object exists.
    static bool IsActive();

private:
    status_t WindowByTitle(const char* title, BWindow** window);
    // Moves the pointer to `screenPoint`, then sets its buttons to `buttons`.
    status_t ButtonsAt(BPoint screenPoint, uint32 buttons);
    bigtime_t fTimeout = 10000000;
};
