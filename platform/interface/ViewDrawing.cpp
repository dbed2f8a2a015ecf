// BView's drawing: state, the drawing calls and the clip they draw through.
#include <cmath>

#include "platform/interface/Bitmap.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/interface/interface_private.h"
#include "platform/server/WindowServer.h"

// Sends BView's drawing calls through a short-lived ViewDrawing. Its constructor works out the
// clip, locks the window's buffer and makes a Painter; the call paints and notes the area with
// Touched; the destructor unlocks and reports the damage to the server. If there is nothing to
// draw on, no Painter is made, which is why callers test painter(). DrawTo paints the background
// and then runs Draw, and while the window has an fUpdateClip, drawing is cut to it and damage is
// not reported call by call.
RectRegion view_clip_in_window(const BView* view) {
    RectRegion clip(RectRegion::ToPixels(view->VisibleFrameInWindow()));
    if (view->fFlags & B_DRAW_ON_CHILDREN)
        return clip;
    for (const BView* child : view->fChildren) {
        // A hidden child is not cut out, so its parent paints the area it leaves.
        if (child->fHideCount <= 0)
            clip.Exclude(RectRegion::ToPixels(view->ConvertToWindow(child->fFrame)));
    }
    return clip;
}

ViewDrawing::ViewDrawing(const BView* view) {
    BWindow* window = view->fWindow;
    if (!window || view->HiddenInTree())
        return;
    fClip = view_clip_in_window(view);
    if (window->fUpdateClip)
        fClip.IntersectWith(*window->fUpdateClip);
    if (fClip.IsEmpty())
        return;
    // Set only once there is something to draw; the destructor and Touched take a null fWindow to
    // mean that nothing was locked.
    fWindow = window;
    const BPoint origin = view->ConvertToWindow(BPoint(0, 0));
    // The origin is rounded to whole pixels, and Touched uses the same rounded values as the
    // Painter.
    fOriginX = int32(std::lround(origin.x));
    fOriginY = int32(std::lround(origin.y));
    ServerWindow* server = window->fServer.get();
    fBufferLock = std::unique_lock(server->buffer.mutex);
    fPainter = std::make_unique<Painter>(server->buffer.surface);
    fPainter->SetClip(fClip.Rects());
    fPainter->SetOrigin(fOriginX, fOriginY);
}

ViewDrawing::~ViewDrawing() {
    if (!fWindow)
        return;
    // The Painter goes before the lock that guards its surface, and the lock goes before the
    // server is called, so damage is never reported with this lock held.
    fPainter.reset();
    fBufferLock.unlock();
    // Inside an update pass the whole update is reported at its end.
    if (!fWindow->fUpdateClip && !fTouched.IsEmpty())
        fWindow->fServer->server->ReportDamage(fWindow->fServer.get(), fTouched);
}

void ViewDrawing::Touched(BRect viewRect) {
    if (!fWindow || !viewRect.IsValid())
        return;
    // Grown by one on each side, then moved into the window: x from 10 to 20 with the origin at
    // 100 becomes 109 to 121. The clip then removes whatever could not have been painted.
    clipping_rect pixels =
        RectRegion::ToPixels(viewRect.InsetByCopy(-1, -1).OffsetByCopy(float(fOriginX), float(fOriginY)));
    RectRegion touched(pixels);
    touched.IntersectWith(fClip);
    fTouched.Include(touched);
}

namespace {

rgb_color pattern_color(const BView* view, const pattern& p) {
    // Any pattern other than B_SOLID_LOW draws solid in the high colour.
    return p == B_SOLID_LOW ? view->LowColor() : view->HighColor();
}

// A line may run right to left or upward. Without sorting, (30, 5) to (10, 8) would make an
// invalid rectangle, which Touched ignores; sorted, it is (10, 5, 30, 8).
BRect normalized(BPoint a, BPoint b) {
    return BRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

} // namespace

void BView::SetViewColor(rgb_color color) {
    if (color == fViewColor)
        return;
    fViewColor = color;
    // The background is filled only in an update, so a new colour needs one; the high and low
    // colours affect only later calls.
    Invalidate();
}

void BView::SetHighColor(rgb_color color) {
    fHighColor = color;
}

void BView::SetLowColor(rgb_color color) {
    fLowColor = color;
}

void BView::SetFont(const BFont* font, uint32 mask) {
    if (!font)
        return;
    // A full mask copies the whole font, including properties without a mask bit of their own; a
    // partial one changes only the named parts.
    if ((mask & B_FONT_ALL) == B_FONT_ALL) {
        fFont = *font;
        return;
    }
    if (mask & B_FONT_FAMILY_AND_STYLE) {
        std::string family, style;
        font->GetFamilyAndStyle(&family, &style);
        fFont.SetFamilyAndStyle(family.c_str(), style.c_str());
    }
    if (mask & B_FONT_SIZE)
        fFont.SetSize(font->Size());
}

void BView::GetFont(BFont* font) const {
    if (font)
        *font = fFont;
}

void BView::SetFontSize(float size) {
    fFont.SetSize(size);
}

float BView::StringWidth(const char* string) const {
    return fFont.StringWidth(string);
}

void BView::GetFontHeight(font_height* height) const {
    fFont.GetHeight(height);
}

void BView::StrokeLine(BPoint to, const pattern& p) {
    StrokeLine(fPen, to, p);
}

void BView::StrokeLine(BPoint from, BPoint to, const pattern& p) {
    // The pen moves even when the view is hidden or unattached and nothing is painted, so a chain
    // of calls keeps its positions.
    fPen = to;
    ViewDrawing drawing(this);
    if (Painter* painter = drawing.painter()) {
        painter->StrokeLine(from, to, pattern_color(this, p));
        drawing.Touched(normalized(from, to));
    }
}

void BView::StrokeRect(BRect rect, const pattern& p) {
    ViewDrawing drawing(this);
    if (Painter* painter = drawing.painter()) {
        painter->StrokeRect(rect, pattern_color(this, p));
        drawing.Touched(rect);
    }
}

void BView::FillRect(BRect rect, const pattern& p) {
    ViewDrawing drawing(this);
    if (Painter* painter = drawing.painter()) {
        painter->FillRect(rect, pattern_color(this, p));
        drawing.Touched(rect);
    }
}

void BView::StrokeEllipse(BRect rect, const pattern& p) {
    ViewDrawing drawing(this);
    if (Painter* painter = drawing.painter()) {
        painter->StrokeEllipse(rect, pattern_color(this, p));
        drawing.Touched(rect);
    }
}

void BView::FillEllipse(BRect rect, const pattern& p) {
    ViewDrawing drawing(this);
    if (Painter* painter = drawing.painter()) {
        painter->FillEllipse(rect, pattern_color(this, p));
        drawing.Touched(rect);
    }
}

void BView::DrawString(const char* string, BPoint where) {
    if (!string)
        return;
    const float width = fFont.StringWidth(string);
    // As with lines, the pen advances whether or not anything is painted, so the next string
    // continues where this one ends.
    fPen = BPoint(where.x + width, where.y);
    ViewDrawing drawing(this);
    if (Painter* painter = drawing.painter()) {
        font_height height;
        fFont.GetHeight(&height);
        painter->DrawString(string, where, fFont.Spec(), fHighColor, fLowColor);
        // `where` is on the baseline, so the area reaches up by the ascent and down by the
        // descent, with 2 extra on each side.
        drawing.Touched(BRect(where.x - 2, where.y - height.ascent - 2, where.x + width + 2,
                              where.y + height.descent + 2));
    }
}

void BView::DrawString(const char* string) {
    DrawString(string, fPen);
}

void BView::DrawBitmap(const BBitmap* bitmap) {
    DrawBitmap(bitmap, BPoint(0, 0));
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where) {
    if (!bitmap || !bitmap->IsValid())
        return;
    const BRect bounds = bitmap->Bounds();
    // The destination keeps the bitmap's size, so nothing is scaled.
    DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destination) {
    if (!bitmap || !bitmap->IsValid())
        return;
    DrawBitmap(bitmap, bitmap->Bounds(), destination);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination) {
    if (!bitmap || !bitmap->IsValid())
        return;
    ViewDrawing drawing(this);
    Painter* painter = drawing.painter();
    if (!painter)
        return;
    const BRect bounds = bitmap->Bounds();
    // Describes the bitmap's own memory without copying the pixels, so the bitmap must stay alive
    // until the call returns.
    const Surface surface{static_cast<uint8*>(bitmap->Bits()), bitmap->Width(), bitmap->Height(),
                          bitmap->BytesPerRow(), bitmap->ColorSpace()};
    // Bitmap coordinates start at its bounds' left-top.
    painter->DrawPixels(surface, source.OffsetByCopy(-bounds.left, -bounds.top), destination);
    drawing.Touched(destination);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap) {
    DrawBitmap(bitmap);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where) {
    DrawBitmap(bitmap, where);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect destination) {
    DrawBitmap(bitmap, destination);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination) {
    DrawBitmap(bitmap, source, destination);
}

void BView::Flush() const {
    if (fWindow)
        fWindow->Flush();
}

void BView::Sync() const {
    if (fWindow)
        fWindow->Sync();
}

void BView::DrawTo(BRect windowRect) {
    const BRect local = ConvertFromWindow(windowRect);
    if (!(fViewColor == B_TRANSPARENT_COLOR)) {
        // The inner block ends this ViewDrawing, and with it the buffer lock, before Draw runs,
        // because each drawing call made there takes the lock for itself.
        ViewDrawing drawing(this);
        if (Painter* painter = drawing.painter())
            painter->FillRect(local, fViewColor);
    }
    if (fFlags & B_WILL_DRAW)
        Draw(local);
}
