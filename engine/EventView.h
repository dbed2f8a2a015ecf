// The engine window's key handling: a child view over the whole window that
// holds the focus, draws nothing and turns key releases into messages for the
// window ('1' to '4' choose the split, 'f' switches full-screen mode).
#pragma once

#include "platform/interface/View.h"

class BWindow;

class EventView : public BView {
public:
    // [host thread, the engine's construction] `window` receives the messages;
    // not owned.
    EventView(BRect frame, BWindow* window);
    ~EventView() override;

    // [window thread] Posts one 'FULL' per 'f' at once, then one 'SCRN' with the
    // mode of the last digit, if any. Never waits for the window.
    void KeyUp(const char* bytes, int32 numBytes) override;

private:
    BWindow* fWindow;
};
