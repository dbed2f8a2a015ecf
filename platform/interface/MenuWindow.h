// The window that shows an open menu's items (platform-internal). It holds a
// copy of the labels, so that the menu's own objects are only ever touched in
// the thread of the window that opened it: a pick travels back as a message.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/interface/Font.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"

class BHandler;
class BLooper;
class BWindow;

// What a menu window shows.
struct MenuRow {
    std::string label;
    bool enabled = true;
    bool marked = false;
    bool separator = false;
};

struct MenuSnapshot {
    std::string title; // the window's title: the menu's name
    std::vector<MenuRow> rows;
    BFont font;
    int32 highlight = -1; // the row the keyboard starts on
};

// Messages a menu window posts to the menu that opened it: pointer "link" (the
// MenuLink, to tell stale reports apart), and int32 "index" for a pick; a
// window closed because a press elsewhere took its activation adds point
// "pressed at" (screen).
enum : uint32 {
    MENU_WINDOW_PICKED = make_type_code('m', 'w', 'P', 'K'),
    MENU_WINDOW_CLOSED = make_type_code('m', 'w', 'C', 'L'),
};

// The shared record between an open menu window and the menu that opened it;
// each side clears its own pointer (under `lock`) before it goes away, so
// neither ever posts to the other after it left.
struct MenuLink {
    std::mutex lock;
    BLooper* ownerLooper = nullptr; // the opener's window, or null for a waiting caller
    BHandler* owner = nullptr;
    BWindow* window = nullptr;
    // For a caller that waits (BPopUpMenu::Go): set once, with `done` notified.
    std::condition_variable done;
    bool finished = false;
    int32 picked = -1;

    // [menu window thread] Reports the pick (index >= 0) or the closing (-1)
    // to the owner, or to the waiting caller. `pressedAt` (null if none) is
    // where the press that closed the menu happened. Never blocks on a window
    // lock.
    void Report(int32 index, const BPoint* pressedAt = nullptr);
    // [opener's thread] Forgets the opener and asks the window to quit.
    void Disconnect();
};

// [opener's thread, holding its window's lock] Makes and shows the menu
// window for `snapshot`, just below `itemScreenFrame` (or above it, and in
// more columns, where the screen ends). The window records itself in `link`.
BWindow* open_menu_window(const MenuSnapshot& snapshot, BRect itemScreenFrame,
                          std::shared_ptr<MenuLink> link);
