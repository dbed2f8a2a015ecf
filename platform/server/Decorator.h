// The decoration the server draws around a window: a tab with the close box and
// the title (only as wide as the title needs, so the tab of a window covered by
// another one at the same place stays in reach) and a thin border.
#pragma once

#include <string>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Region.h"
#include "platform/server/WindowDefs.h"

struct DecoratorGeometry {
    clipping_rect content;  // the content area, screen coordinates
    clipping_rect border;   // the content area with the border around it
    clipping_rect tab;      // empty when there is no tab
    clipping_rect closeBox; // empty when there is no close box
    bool hasBorder = false;

    // Every pixel that belongs to the window: border (with content) and tab.
    RectRegion Outer() const;
    // The decoration alone (Outer less the content).
    RectRegion Frame() const;
};

constexpr int32 kDecoratorBorderWidth = 2;
constexpr int32 kDecoratorTabHeight = 21;

// [any thread] The title's width in the tab's font (may wait for the font engine).
float decorator_title_width(const std::string& title);

// [any thread] Pure geometry. `fullScreen` windows have no decoration.
DecoratorGeometry decorator_geometry(const clipping_rect& content, window_look look, uint32 flags,
                                     float titleWidth, bool fullScreen);

// Draws the decoration (not the content) with the painter's clip. `active`
// windows get the bright tab, `closePressed` a pushed-in close box.
void draw_decorator(Painter& painter, const DecoratorGeometry& geometry, const std::string& title,
                    bool active, bool closePressed);
