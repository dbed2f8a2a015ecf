// A colour picker: a grid of the screen palette's 256 colours and red, green
// and blue ramps beside it. The value is the colour as 0xRRGGBBAA (red in the
// top byte); every pick invokes the control's message.
#pragma once

#include "platform/interface/ColorControlGeometry.h"
#include "platform/interface/Control.h"

enum color_control_layout : int32 {
    B_CELLS_4x64 = 4,
    B_CELLS_8x32 = 8,
    B_CELLS_16x16 = 16,
    B_CELLS_32x8 = 32,
    B_CELLS_64x4 = 64,
};

// [locked] As every control.
//
// Mouse: a press on a cell picks its palette colour (alpha 255), and dragging
// over other cells picks them in turn; a press on a ramp sets that channel to
// the level under the pointer (the other channels and alpha stay), and
// dragging follows. Keys while focused: the arrows move to the neighbouring
// cell and pick it; r, g, b lower the channel by one, R, G, B raise it.
class BColorControl : public BControl {
public:
    // The control sizes itself to its layout: (leftTop) plus Bounds(). A cell
    // side below 6 (0 for the default) is 6. `useOffscreen` is accepted and
    // changes nothing (drawing never flickers here). Takes `message`.
    BColorControl(BPoint leftTop, color_control_layout layout, float cellSize, const char* name,
                  BMessage* message = nullptr, bool useOffscreen = false);
    ~BColorControl() override;

    // 0xRRGGBBAA. Setting a value does not invoke; only a user's pick does.
    void SetValue(int32 value) override;
    void SetValue(rgb_color color);
    rgb_color ValueAsColor() const;

    void SetLayout(color_control_layout layout);
    color_control_layout Layout() const { return fLayout; }
    void SetCellSize(float size);
    float CellSize() const { return fGeometry.CellSide(); }

    // Where the parts lie, in the control's coordinates (for automation, which
    // clicks them as a user would).
    const ColorControlGeometry& Geometry() const { return fGeometry; }

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void GetPreferredSize(float* width, float* height) override;

private:
    void Rebuild();
    void TrackTo(BPoint where);
    void Pick(int32 value);
    void PickCell(int32 index);
    void AdjustChannel(int32 channel, int32 delta);
    int32 CursorCell() const;
    void DrawGrid();
    void DrawRamp(int32 channel);

    color_control_layout fLayout;
    ColorControlGeometry fGeometry;
    ColorControlGeometry::Hit::Part fTrackedPart = ColorControlGeometry::Hit::kNothing;
    int32 fTrackedChannel = -1;
    int32 fCursor = -1; // the keyboard's cell, -1 until the first arrow key
};

// 0xRRGGBBAA from a colour and back.
int32 color_to_value(rgb_color color);
rgb_color value_to_color(int32 value);
