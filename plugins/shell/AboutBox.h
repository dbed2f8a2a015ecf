#pragma once

#include "platform/support/SupportDefs.h"

// [any thread but a window's own] Shows an information alert with one "OK"
// button and waits until it is closed; answers the button's index.
int32 show_about_alert(const char* title, const char* text);
