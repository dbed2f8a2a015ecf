// Rows of a BListView. An item knows its height and draws itself; the list
// places it and keeps its selected state.
#pragma once

#include <string>

#include "platform/interface/View.h"

// Not thread-safe: an item belongs to the list that holds it (its window's
// thread), or to whoever made it while it is in no list.
class BListItem {
public:
    explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
    virtual ~BListItem();
    BListItem(const BListItem&) = delete;
    BListItem& operator=(const BListItem&) = delete;

    float Height() const { return fHeight; }
    float Width() const { return fWidth; }
    void SetHeight(float height) { fHeight = height; }
    void SetWidth(float width) { fWidth = width; }

    bool IsSelected() const { return fSelected; }
    void Select() { fSelected = true; }
    void Deselect() { fSelected = false; }
    void SetEnabled(bool enabled) { fEnabled = enabled; }
    bool IsEnabled() const { return fEnabled; }

    uint32 OutlineLevel() const { return fOutlineLevel; }
    bool IsExpanded() const { return fExpanded; }
    void SetExpanded(bool expanded) { fExpanded = expanded; }

    // [owner's window thread] Draws the item into `owner` at `frame` (the
    // owner's coordinates). `complete` asks for the background too, even when
    // the item is not selected.
    virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
    // [owner's window thread] Called when the item joins a list and when the
    // list's font changes: takes its width and height from `font`.
    virtual void Update(BView* owner, const BFont* font);

private:
    float fHeight = 0;
    float fWidth = 0;
    uint32 fOutlineLevel;
    bool fExpanded;
    bool fSelected = false;
    bool fEnabled = true;
};

// A row showing one line of text.
class BStringItem : public BListItem {
public:
    // `text` is copied (null: empty).
    explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
    ~BStringItem() override;

    virtual void SetText(const char* text);
    const char* Text() const { return fText.c_str(); }

    void DrawItem(BView* owner, BRect frame, bool complete = false) override;
    void Update(BView* owner, const BFont* font) override;

private:
    std::string fText;
    float fBaselineOffset = 0;
};
