// The settings view of a visual plug-in instance: the song limit and the time
// limit of a turn, taken when "Apply" is pressed (which also closes the view's
// window), and the drawing colour, taken the moment it is picked. An instance
// has at most one settings view open. The view lives in a window that the
// caller of the configure slot makes; its controls post to the plug-in window
// and never take that window's lock.
#pragma once

#include "platform/app/Message.h"

class BView;
class PluginWindow;

// Messages of the settings view, both to the plug-in window.
enum : uint32 {
    kColorMessage = make_type_code('C', 'O', 'L', 'R'), // pointer "Color Box": the colour control
    kApplyMessage = make_type_code('C', 'O', 'N', 'F'), // pointer "Config View": the settings view
};
#define VX_COLOR_BOX_FIELD "Color Box"
#define VX_CONFIG_VIEW_FIELD "Config View"

// [caller of the configure slot, any thread] Holds the plug-in window's lock for
// the whole call. The new view, which the caller places in a window of its own
// and which the plug-in deletes on "Apply"; null when the window cannot be
// locked or already has a settings view open (whose window is then shown).
BView* make_settings_view(PluginWindow* window);

// [plug-in window thread, locked] 'COLR' and 'CONF'; false for every other
// message. Locks the settings window after the plug-in window, never the other
// way round.
bool handle_settings_message(PluginWindow* window, BMessage* message);
