/*
 * Shows a grid of palette colours and ramps for red, green and blue, and lets the mouse or keys
 * change the colour, which is held as a packed int32 in the control's value. Clicks and drags go
 * through TrackTo, keys through PickCell or AdjustChannel; both routes end in Pick, which sets the
 * value and invokes only on a change. fGeometry answers where cells and ramps lie for drawing and
 * hit testing alike, and fCursor remembers the cell the keyboard moves from.
 */
#include "platform/interface/ColorControl.h"

#include <algorithm>

#include "platform/graphics/Palette.h"
#include "platform/interface/ControlLook.h"
#include "platform/interface/KeyboardNavigation.h"

namespace {

uint8 channel_of(rgb_color color, int32 channel) {
    return channel == 0 ? color.red : channel == 1 ? color.green : color.blue;
}

void set_channel(rgb_color* color, int32 channel, uint8 level) {
    (channel == 0 ? color->red : channel == 1 ? color->green : color->blue) = level;
}

} // namespace

int32 color_to_value(rgb_color color) {
    // Red sits in the top byte and alpha in the lowest: (1, 2, 3, 255) becomes 0x010203FF. A red
    // of 128 or more makes the int32 negative.
    uint32 value = (uint32(color.red) << 24) | (uint32(color.green) << 16) | (uint32(color.blue) << 8) |
                   uint32(color.alpha);
    return static_cast<int32>(value);
}

rgb_color value_to_color(int32 value) {
    uint32 v = static_cast<uint32>(value);
    return make_color(uint8(v >> 24), uint8(v >> 16), uint8(v >> 8), uint8(v));
}

BColorControl::BColorControl(BPoint leftTop, color_control_layout layout, float cellSize, const char* name,
                             BMessage* message, bool)
    : BControl(BRect(leftTop, leftTop), name, nullptr, message, B_FOLLOW_LEFT | B_FOLLOW_TOP,
               B_WILL_DRAW | B_NAVIGABLE),
      fLayout(layout), fGeometry(layout, cellSize) {
    Rebuild();
}

BColorControl::~BColorControl() = default;

void BColorControl::Rebuild() {
    BRect bounds = fGeometry.Bounds();
    // The constructor passes a rectangle of a single point, so the view gets its real size here,
    // as it does after a layout or cell size change.
    ResizeTo(bounds.Width(), bounds.Height());
    Invalidate();
}

void BColorControl::SetLayout(color_control_layout layout) {
    fLayout = layout;
    fGeometry = ColorControlGeometry(layout, fGeometry.CellSide());
    Rebuild();
}

void BColorControl::SetCellSize(float size) {
    fGeometry = ColorControlGeometry(fLayout, size);
    Rebuild();
}

void BColorControl::SetValue(int32 value) {
    // A value set from outside has no known cell, so the cursor is forgotten and CursorCell works
    // it out from the colour.
    fCursor = -1;
    BControl::SetValue(value);
}

void BColorControl::SetValue(rgb_color color) {
    SetValue(color_to_value(color));
}

rgb_color BColorControl::ValueAsColor() const {
    return value_to_color(Value());
}

void BColorControl::Pick(int32 value) {
    // Keeps a drag that stays on one colour from sending the message again and again.
    if (value == Value())
        return;
    SetValue(value);
    Invoke();
}

void BColorControl::PickCell(int32 index) {
    Pick(color_to_value(system_palette()[index]));
    // Set after Pick, because SetValue clears it. The cursor then stays on this very cell even if
    // another holds the same colour; Invalidate covers the case where Pick changed nothing.
    fCursor = index;
    Invalidate();
}

void BColorControl::AdjustChannel(int32 channel, int32 delta) {
    rgb_color color = ValueAsColor();
    // The sum is an int, so 255 + 1 clamps to 255 and 0 - 1 to 0 instead of wrapping; Pick then
    // sees no change and sends nothing.
    set_channel(&color, channel, uint8(std::clamp(channel_of(color, channel) + delta, 0, 255)));
    Pick(color_to_value(color));
}

void BColorControl::TrackTo(BPoint where) {
    // The part hit in MouseDown decides for the whole drag: one begun on the grid ignores the
    // ramps, and one begun on a ramp follows x alone, even above or below it.
    if (fTrackedPart == ColorControlGeometry::Hit::kCell) {
        ColorControlGeometry::Hit hit = fGeometry.HitTest(where);
        if (hit.part == ColorControlGeometry::Hit::kCell)
            PickCell(hit.index);
    } else if (fTrackedPart == ColorControlGeometry::Hit::kRamp) {
        rgb_color color = ValueAsColor();
        set_channel(&color, fTrackedChannel, fGeometry.LevelAt(fTrackedChannel, where.x));
        Pick(color_to_value(color));
    }
}

void BColorControl::MouseDown(BPoint where) {
    if (!IsEnabled())
        return;
    if ((Flags() & B_NAVIGABLE) != 0 && !IsFocus())
        MakeFocus(true);
    ColorControlGeometry::Hit hit = fGeometry.HitTest(where);
    if (hit.part == ColorControlGeometry::Hit::kNothing)
        return;
    fTrackedPart = hit.part;
    fTrackedChannel = hit.index;
    SetTracking(true);
    SetMouseEventMask(B_POINTER_EVENTS);
    TrackTo(where);
}

void BColorControl::MouseMoved(BPoint where, uint32, const BMessage*) {
    if (IsTracking())
        TrackTo(where);
}

void BColorControl::MouseUp(BPoint where) {
    if (!IsTracking())
        return;
    // Takes the release point before tracking ends, since TrackTo does nothing once fTrackedPart
    // is kNothing.
    TrackTo(where);
    SetTracking(false);
    fTrackedPart = ColorControlGeometry::Hit::kNothing;
}

int32 BColorControl::CursorCell() const {
    if (fCursor >= 0)
        return fCursor;
    rgb_color color = ValueAsColor();
    return palette_index_for_color(color.red, color.green, color.blue);
}

void BColorControl::KeyDown(const char* bytes, int32 numBytes) {
    if (numBytes != 1 || !IsEnabled()) {
        BControl::KeyDown(bytes, numBytes);
        return;
    }
    const int32 columns = fGeometry.Columns();
    int32 cell = CursorCell();
    switch (bytes[0]) {
    case B_LEFT_ARROW:
        // At a row's edge the cell stays: with 32 columns, left from 32 does not wrap to 31.
        // PickCell still runs, so a value outside the palette becomes the cell's colour.
        PickCell(cell % columns > 0 ? cell - 1 : cell);
        return;
    case B_RIGHT_ARROW:
        PickCell(cell % columns < columns - 1 ? cell + 1 : cell);
        return;
    case B_UP_ARROW:
        PickCell(cell >= columns ? cell - columns : cell);
        return;
    case B_DOWN_ARROW:
        PickCell(cell + columns < ColorControlGeometry::kCells ? cell + columns : cell);
        return;
    case B_TAB:
        if (navigate_focus(this))
            return;
        break;
    default:
        static const char kLower[] = "rgb";
        static const char kUpper[] = "RGB";
        for (int32 channel = 0; channel < 3; channel++) {
            if (bytes[0] == kLower[channel] || bytes[0] == kUpper[channel]) {
                AdjustChannel(channel, bytes[0] == kUpper[channel] ? 1 : -1);
                return;
            }
        }
        break;
    }
    BControl::KeyDown(bytes, numBytes);
}

void BColorControl::GetPreferredSize(float* width, float* height) {
    BRect bounds = fGeometry.Bounds();
    if (width != nullptr)
        *width = bounds.Width();
    if (height != nullptr)
        *height = bounds.Height();
}

void BColorControl::DrawGrid() {
    const rgb_color* palette = system_palette();
    rgb_color outline = tint_color(ViewColor(), B_DARKEN_4_TINT);
    SetHighColor(outline);
    StrokeRect(fGeometry.GridFrame());
    for (int32 index = 0; index < ColorControlGeometry::kCells; index++) {
        SetHighColor(palette[index]);
        FillRect(fGeometry.CellFrame(index));
    }
    // The picked colour's cell, when the value is a palette colour.
    rgb_color value = ValueAsColor();
    // A second pass, so that later cells do not paint over the outline, which reaches one pixel
    // beyond its cell. Alpha is ignored, and the first match is marked.
    for (int32 index = 0; index < ColorControlGeometry::kCells; index++) {
        const rgb_color& entry = palette[index];
        if (entry.red == value.red && entry.green == value.green && entry.blue == value.blue) {
            BRect cell = fGeometry.CellFrame(index);
            SetHighColor(make_color(0, 0, 0));
            StrokeRect(cell.InsetByCopy(-1, -1));
            SetHighColor(make_color(255, 255, 255));
            StrokeRect(cell);
            break;
        }
    }
    if (ShowsFocus())
        draw_focus_outline(this, fGeometry.CellFrame(CursorCell()).InsetByCopy(-1, -1));
}

void BColorControl::DrawRamp(int32 channel) {
    BRect frame = fGeometry.RampFrame(channel);
    SetHighColor(tint_color(ViewColor(), B_DARKEN_4_TINT));
    StrokeRect(frame);
    rgb_color color = ValueAsColor();
    color.alpha = 255;
    for (float x = frame.left + 1; x < frame.right; x++) {
        // Each column takes the level a click there would set, with the other two channels as they
        // are, so the ramp previews the result.
        set_channel(&color, channel, fGeometry.LevelAt(channel, x));
        SetHighColor(color);
        StrokeLine(BPoint(x, frame.top + 1), BPoint(x, frame.bottom - 1));
    }
    // The marker: a white line between two black ones at the channel's level.
    float x = fGeometry.RampX(channel, channel_of(ValueAsColor(), channel));
    for (float dx : {-1.0f, 1.0f}) {
        // Near either end of the ramp a black line may fall on the frame, and is then left out.
        if (x + dx > frame.left && x + dx < frame.right) {
            SetHighColor(make_color(0, 0, 0));
            StrokeLine(BPoint(x + dx, frame.top + 1), BPoint(x + dx, frame.bottom - 1));
        }
    }
    SetHighColor(make_color(255, 255, 255));
    StrokeLine(BPoint(x, frame.top + 1), BPoint(x, frame.bottom - 1));
}

void BColorControl::Draw(BRect) {
    DrawGrid();
    for (int32 channel = 0; channel < ColorControlGeometry::kChannels; channel++)
        DrawRamp(channel);
}
