// Embers' own window, where it draws as a member of the separate chain: a
// 256 x 256 fire, shown on the first block.
#pragma once

#include "fire.h"
#include "platform/interface/Window.h"

class BBitmap;
class BView;

class EmbersWindow : public BWindow {
public:
    // [the thread that adds the plug-in] Hidden, its loop running.
    EmbersWindow();
    ~EmbersWindow() override;

    // [separate chain's render thread, window locked] Shows the window when
    // it is hidden and draws one block. B_ERROR once the user closed it.
    int32 Draw(const short* frame, int32 count);
    // [window thread] The close box: the window stays, and the next block
    // answers B_ERROR, so the engine removes the instance.
    bool QuitRequested() override;

private:
    BView* fView;
    BBitmap* fBitmap;
    Fire fFire;
    bool fClosed = false;
};
