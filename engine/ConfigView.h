// The engine's control panel: a window "FFT Configure" holding one tab view with
// the pages "Dependant" (the 64 cell chains, one at a time through a screen
// pop-up) and "Independant" (the separate chain). Each page has an Available
// list, an Active list and a "Plugin Info" box with "About..." and
// "Configure..."; the lists do the rest (ListGetView).
#pragma once

class BWindow;

// [host thread] Builds a new panel for the engine `win` and shows it; every call
// makes another, independent window and registers its two Active lists with the
// engine. Null, and nothing made, without an engine. The window belongs to its
// own thread from here on; closing it destroys it.
BWindow* open_control_panel();
