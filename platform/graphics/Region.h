// A set of pixels kept as disjoint rectangles (inclusive edges): visible
// regions, damage and clip lists. Pure value type; not synchronised.
#pragma once

#include <vector>

#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"

class RectRegion {
public:
    RectRegion() = default;
    explicit RectRegion(const clipping_rect& rect) { Include(rect); }

    // Integral BRect edges to whole pixels (rounded); an invalid rectangle is empty.
    static clipping_rect ToPixels(BRect rect);
    static BRect ToRect(const clipping_rect& rect);
    static bool IsEmpty(const clipping_rect& rect) {
        return rect.left > rect.right || rect.top > rect.bottom;
    }
    static bool Intersect(const clipping_rect& a, const clipping_rect& b, clipping_rect* common);
    // The parts of `from` outside `cut` (at most four, disjoint), appended to `out`.
    static void Subtract(const clipping_rect& from, const clipping_rect& cut,
                         std::vector<clipping_rect>* out);

    bool IsEmpty() const { return fRects.empty(); }
    const std::vector<clipping_rect>& Rects() const { return fRects; }
    int64 Area() const;
    clipping_rect Bounds() const; // empty (right < left) when the region is
    bool Contains(int32 x, int32 y) const;

    void MakeEmpty() { fRects.clear(); }
    void Include(const clipping_rect& rect);
    void Include(const RectRegion& other);
    void Exclude(const clipping_rect& rect);
    void Exclude(const RectRegion& other);
    void IntersectWith(const clipping_rect& rect);
    void IntersectWith(const RectRegion& other);
    void OffsetBy(int32 dx, int32 dy);

    bool operator==(const RectRegion& other) const; // the same pixels

private:
    // Joins neighbours that share a full edge, so lists stay short.
    void Coalesce();
    std::vector<clipping_rect> fRects;
};
