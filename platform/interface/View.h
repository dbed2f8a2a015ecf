// A rectangle of a window that draws itself and takes input. Views form a tree;
// each view's frame is in its parent's coordinates, its bounds in its own.
//
// Everything here is [locked]: called with the window locked (which the window
// thread always is while it handles a message), or on a view not attached to a
// window. Drawing calls draw at once into the window's buffer, clipped to the
// view's visible part less its children (and, inside Draw, to the area being
// updated); the server puts the result on the screen without the caller
// waiting (Sync waits). On a view that is not attached, drawing does nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app/Handler.h"
#include "platform/interface/Font.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"

class BBitmap;
class BMessage;
class BWindow;
class RectRegion;

// Which parts of a font SetFont takes over.
enum : uint32 {
    B_FONT_FAMILY_AND_STYLE = 0x00000001,
    B_FONT_SIZE = 0x00000002,
    B_FONT_ALL = 0x000000ff,
};

class BView : public BHandler {
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    // Deletes the children. A view still attached removes itself first.
    ~BView() override;

    // Hooks.
    virtual void AttachedToWindow();   // after this view joined a window
    virtual void AllAttached();        // after this view's whole subtree did
    virtual void DetachedFromWindow(); // before it leaves
    virtual void AllDetached();
    // Draw the part `updateRect` (view coordinates); called only for views with
    // B_WILL_DRAW. The background was already filled with the view colour
    // (unless it is B_TRANSPARENT_COLOR), for every view.
    virtual void Draw(BRect updateRect);
    // View coordinates. MouseDown and MouseUp go to the view under the pointer;
    // a view that called SetMouseEventMask(B_POINTER_EVENTS) gets the moves and
    // the release wherever the pointer is, until the buttons are released.
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    // `dragMessage` is the message being dragged over the view, or null.
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    // The key's bytes (UTF-8), not nul-terminated beyond numBytes. The default
    // KeyDown moves the focus on Tab (back on Shift+Tab).
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void KeyUp(const char* bytes, int32 numBytes);
    virtual void MessageReceived(BMessage* message) override;
    // Called only for views with B_FRAME_EVENTS.
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    // The focus view learns that its window became active or not.
    virtual void WindowActivated(bool active);
    // Makes this view the window's focus (keys go to it) or takes focus away.
    virtual void MakeFocus(bool focus = true);
    // The text a user reads on the view, for automation's FindViewByLabel;
    // controls answer their label. Default: null.
    virtual const char* Label() const;
    // The size the view would like, as BRect counts it. Default: the current one.
    virtual void GetPreferredSize(float* width, float* height);
    void ResizeToPreferred();

    // The tree. A parent owns its children until they are removed.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    int32 CountChildren() const { return int32(fChildren.size()); }
    BView* ChildAt(int32 index) const;
    BView* Parent() const; // null for a view at the top of a window
    BView* NextSibling() const;
    BView* PreviousSibling() const;
    // This view or the first of its descendants with that name, or null.
    BView* FindView(const char* name) const;
    BWindow* Window() const { return fWindow; }

    // Geometry.
    BRect Frame() const { return fFrame; }
    BRect Bounds() const;
    void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dx, float dy);
    // Scrolling moves the bounds' left-top; children and drawing follow.
    void ScrollTo(BPoint where);
    void ScrollBy(float dx, float dy);
    uint32 ResizingMode() const { return fResizingMode; }
    void SetResizingMode(uint32 mode) { fResizingMode = mode; }
    uint32 Flags() const { return fFlags; }
    void SetFlags(uint32 flags) { fFlags = flags; }

    BPoint ConvertToParent(BPoint point) const;
    void ConvertToParent(BPoint* point) const;
    BRect ConvertToParent(BRect rect) const;
    BPoint ConvertFromParent(BPoint point) const;
    void ConvertFromParent(BPoint* point) const;
    BRect ConvertFromParent(BRect rect) const;
    BPoint ConvertToWindow(BPoint point) const;
    BRect ConvertToWindow(BRect rect) const;
    BPoint ConvertFromWindow(BPoint point) const;
    BRect ConvertFromWindow(BRect rect) const;
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertToScreen(BPoint* point) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertToScreen(BRect* rect) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertFromScreen(BPoint* point) const;
    BRect ConvertFromScreen(BRect rect) const;
    void ConvertFromScreen(BRect* rect) const;

    // Hide/Show count like a window's, starting at 0 (shown). A hidden view and
    // its children neither draw nor take input.
    void Hide();
    void Show();
    bool IsHidden() const; // hidden itself, through an ancestor, or its window is
    bool IsFocus() const;

    // Drawing state.
    virtual void SetViewColor(rgb_color color);
    void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetViewColor(make_color(r, g, b, a)); }
    rgb_color ViewColor() const { return fViewColor; }
    virtual void SetHighColor(rgb_color color);
    void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetHighColor(make_color(r, g, b, a)); }
    rgb_color HighColor() const { return fHighColor; }
    virtual void SetLowColor(rgb_color color);
    void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetLowColor(make_color(r, g, b, a)); }
    rgb_color LowColor() const { return fLowColor; }
    virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
    void GetFont(BFont* font) const;
    void SetFontSize(float size);
    float StringWidth(const char* string) const;
    void GetFontHeight(font_height* height) const;
    void SetPenSize(float size) { fPenSize = size; }
    float PenSize() const { return fPenSize; }
    void MovePenTo(BPoint where) { fPen = where; }
    void MovePenTo(float x, float y) { fPen = BPoint(x, y); }
    void MovePenBy(float dx, float dy) { fPen += BPoint(dx, dy); }
    BPoint PenLocation() const { return fPen; }
    void SetDrawingMode(drawing_mode mode) { fDrawingMode = mode; }
    drawing_mode DrawingMode() const { return fDrawingMode; }

    // Drawing, in view coordinates. `p` chooses the high or the low colour.
    void StrokeLine(BPoint to, const pattern& p = B_SOLID_HIGH); // from the pen, which moves
    void StrokeLine(BPoint from, BPoint to, const pattern& p = B_SOLID_HIGH);
    void StrokeRect(BRect rect, const pattern& p = B_SOLID_HIGH);
    void FillRect(BRect rect, const pattern& p = B_SOLID_HIGH);
    void StrokeEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
    void FillEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
    // Text in the high colour with the view's font; `where` is the baseline's
    // start. Without a point, at the pen, which moves to the text's end.
    void DrawString(const char* string, BPoint where);
    void DrawString(const char* string);
    // The whole bitmap with its left-top at `where`, or `source` (bitmap
    // coordinates) scaled onto `destination`. Converts the bitmap's colour
    // space. Both draw at once and never wait for the server; the Async forms
    // are the same calls under the names programs use for "do not wait".
    void DrawBitmap(const BBitmap* bitmap);
    void DrawBitmap(const BBitmap* bitmap, BPoint where);
    void DrawBitmap(const BBitmap* bitmap, BRect destination);
    void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
    void DrawBitmapAsync(const BBitmap* bitmap);
    void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
    void DrawBitmapAsync(const BBitmap* bitmap, BRect destination);
    void DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination);

    // Asks for Draw of the whole view or a part (view coordinates) at the
    // window's next update.
    void Invalidate();
    void Invalidate(BRect rect);
    // See BWindow::Flush and Sync.
    void Flush() const;
    void Sync() const;

    // Starts dragging a copy of `message`; the server delivers it to the view
    // the pointer is released over, whichever window of the application that is
    // (WasDropped() true, DropPoint() in screen coordinates). `dragRect` (view
    // coordinates) is the outline dragged; `replyTo` gets replies. Call it from
    // MouseDown or MouseMoved while a button is held.
    void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = nullptr);
    // The same with a picture: the bitmap is owned by the call and deleted;
    // `offset` is the grab point inside it.
    void DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset, BHandler* replyTo = nullptr);
    // The pointer's last known position (view coordinates) and buttons.
    void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
    // With B_POINTER_EVENTS (from MouseDown), every mouse message goes to this
    // view until the buttons are released.
    status_t SetMouseEventMask(uint32 mask, uint32 options = 0);

private:
    friend class BWindow;
    friend class ViewDrawing;
    friend RectRegion view_clip_in_window(const BView* view);

    void AttachTo(BWindow* window);   // this subtree joins `window`
    void DetachFrom(BWindow* window); // this subtree leaves it
    void CallAttached();              // AttachedToWindow top-down, then AllAttached bottom-up
    void CallDetached();
    void ParentResized(float dx, float dy);
    BRect VisibleFrameInWindow() const; // the frame cut by every ancestor's
    bool HiddenInTree() const;          // hidden itself or through an ancestor
    void InvalidateFrame();             // this view's area in the window
    void DrawTo(BRect windowRect);      // [update pass] background, then Draw
    BView* TopView() const;

    BRect fFrame;
    BPoint fOrigin; // the bounds' left-top (scrolling)
    uint32 fResizingMode;
    uint32 fFlags;
    BView* fParent = nullptr;
    std::vector<BView*> fChildren;
    BWindow* fWindow = nullptr;
    int32 fHideCount = 0;
    rgb_color fViewColor = {255, 255, 255, 255};
    rgb_color fHighColor = {0, 0, 0, 255};
    rgb_color fLowColor = {255, 255, 255, 255};
    BFont fFont;
    float fPenSize = 1;
    BPoint fPen;
    drawing_mode fDrawingMode = B_OP_COPY;
    uint32 fEventMask = 0;
};
