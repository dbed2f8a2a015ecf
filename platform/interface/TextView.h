// Text in a rectangle of a view: shown read-only, selectable, or editable with
// a caret and the keyboard. Lines wrap between words at the text rectangle's
// width (SetWordWrap), and break at every '\n'. One font and colour for the
// whole text.
#pragma once

#include <string>
#include <vector>

#include "platform/interface/TextLayout.h"
#include "platform/interface/View.h"

// [locked] Everything, as for any view.
//
// Keys while editable and focused: printable characters replace the selection;
// Backspace and Delete remove it or the character before / after the caret;
// the arrows move the caret by character and line, Home and End to the line's
// ends (with Command or Control, to the text's ends); Shift extends the
// selection; Command-A or Control-A selects everything; Enter inserts a line
// break; Tab moves the focus to the next control. The mouse places the caret
// and drags a selection.
class BTextView : public BView {
public:
    // `textRect` is in the view's coordinates.
    BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
              uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BTextView() override;

    // Replaces the whole text (null: empty) and puts the caret at its start.
    void SetText(const char* text);
    void SetText(const char* text, int32 length);
    const char* Text() const { return fText.c_str(); }
    int32 TextLength() const { return static_cast<int32>(fText.size()); }

    // Inserts at the caret (replacing the selection), or at `offset`.
    void Insert(const char* text);
    void Insert(int32 offset, const char* text, int32 length);
    // Deletes the selection, or [start, finish).
    void Delete();
    void Delete(int32 start, int32 finish);

    // Byte offsets, clamped to the text and to character boundaries.
    void Select(int32 start, int32 finish);
    void SelectAll();
    void GetSelection(int32* start, int32* finish) const;

    void MakeEditable(bool editable = true);
    bool IsEditable() const { return fEditable; }
    void MakeSelectable(bool selectable = true);
    bool IsSelectable() const { return fSelectable; }
    void SetWordWrap(bool wrap);
    bool DoesWordWrap() const { return fWordWrap; }
    void SetTextRect(BRect rect);
    BRect TextRect() const { return fTextRect; }

    // `color` null keeps the automatic colour (readable on the view colour).
    void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL, const rgb_color* color = nullptr);
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

    // Layout queries.
    int32 CountLines() const { return static_cast<int32>(fLines.size()); }
    // The text of line `index` (empty when out of range), without its break.
    std::string LineText(int32 index) const;
    int32 LineAt(int32 offset) const;
    float LineHeight() const;
    // The offset nearest to `point`, and the caret position of `offset` (the
    // top of its line; `height` gets the line's height).
    int32 OffsetAt(BPoint point) const;
    BPoint PointAt(int32 offset, float* height = nullptr) const;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    void WindowActivated(bool active) override;

protected:
    // Every change of the text goes through these two; subclasses that must
    // notice edits override them and call the base.
    virtual void InsertText(const char* text, int32 length, int32 offset);
    virtual void DeleteText(int32 start, int32 finish);

private:
    void Relayout();
    void ReplaceSelection(const char* bytes, int32 length);
    // Moves the caret; with `extend` the anchor stays and the selection grows.
    void MoveCaret(int32 offset, bool extend);
    int32 VerticalTarget(int32 lines) const;
    void ScrollToCaret();
    void DrawSelection(int32 line, float top);
    bool HandleEditingKey(uint8 key, uint32 modifiers);
    int32 Clamp(int32 offset) const;

    std::string fText;
    std::vector<TextLine> fLines;
    BRect fTextRect;
    int32 fAnchor = 0; // the fixed end of the selection
    int32 fCaret = 0;  // the moving end
    float fGoalX = -1; // kept across Up and Down
    BPoint fScroll;    // how far the text is scrolled inside the text rectangle
    bool fEditable = true;
    bool fSelectable = true;
    bool fWordWrap = true;
    bool fTracking = false;
    bool fHasColor = false;
    rgb_color fTextColor;
};
