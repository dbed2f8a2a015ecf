/*
 * Turns key releases into posted messages, which the engine window's own thread acts on in
 * FFTVisual::MessageReceived.
 */
#include "engine/EventView.h"

#include "engine/FFTVisual.h"
#include "platform/interface/Window.h"

EventView::EventView(BRect frame, BWindow* window)
    : BView(frame, "event view", B_FOLLOW_ALL_SIDES, 0), fWindow(window) {
    // Not attached to the window yet; the engine repeats this call after AddChild.
    MakeFocus(true);
}

EventView::~EventView() = default;

void EventView::KeyUp(const char* bytes, int32 numBytes) {
    int32 mode = 0;
    bool digitSeen = false;
    for (int32 i = 0; i < numBytes; i++) {
        switch (bytes[i]) {
        case '1':
        case '2':
        case '3':
        case '4':
            // '3' gives mode 2, a split into 1 << (2 * 2) = 16 cells.
            mode = bytes[i] - '1';
            digitSeen = true;
            break;
        case 'f':
            fWindow->PostMessage(kFullScreenMessage);
            break;
        default:
            break;
        }
    }
    // Mode 0 is a real choice (key '1'), so it cannot mean "no digit".
    if (digitSeen) {
        BMessage message(kScreenMessage);
        message.AddInt32(VX_MINI_FIELD, mode);
        fWindow->PostMessage(&message);
    }
}
