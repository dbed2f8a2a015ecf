#include "platform/graphics/Region.h"

#include <algorithm>
#include <cmath>

namespace {

int32 round_edge(float value) {
    if (std::isnan(value))
        return 0;
    const float limit = 1e9f;
    return int32(std::lround(std::clamp(value, -limit, limit)));
}

} // namespace

clipping_rect RectRegion::ToPixels(BRect rect) {
    if (!rect.IsValid())
        return {0, 0, -1, -1};
    return {round_edge(rect.left), round_edge(rect.top), round_edge(rect.right), round_edge(rect.bottom)};
}

BRect RectRegion::ToRect(const clipping_rect& rect) {
    return BRect(float(rect.left), float(rect.top), float(rect.right), float(rect.bottom));
}

bool RectRegion::Intersect(const clipping_rect& a, const clipping_rect& b, clipping_rect* common) {
    clipping_rect c = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
    if (IsEmpty(c))
        return false;
    if (common)
        *common = c;
    return true;
}

// A band above, one below, and the pieces left and right between them.
void RectRegion::Subtract(const clipping_rect& from, const clipping_rect& cut,
                          std::vector<clipping_rect>* out) {
    clipping_rect common;
    if (!Intersect(from, cut, &common)) {
        out->push_back(from);
        return;
    }
    if (from.top < common.top)
        out->push_back({from.left, from.top, from.right, common.top - 1});
    if (common.bottom < from.bottom)
        out->push_back({from.left, common.bottom + 1, from.right, from.bottom});
    if (from.left < common.left)
        out->push_back({from.left, common.top, common.left - 1, common.bottom});
    if (common.right < from.right)
        out->push_back({common.right + 1, common.top, from.right, common.bottom});
}

int64 RectRegion::Area() const {
    int64 area = 0;
    for (const clipping_rect& r : fRects)
        area += int64(r.right - r.left + 1) * (r.bottom - r.top + 1);
    return area;
}

clipping_rect RectRegion::Bounds() const {
    if (fRects.empty())
        return {0, 0, -1, -1};
    clipping_rect b = fRects.front();
    for (const clipping_rect& r : fRects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool RectRegion::Contains(int32 x, int32 y) const {
    for (const clipping_rect& r : fRects) {
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return true;
    }
    return false;
}

void RectRegion::Include(const clipping_rect& rect) {
    if (IsEmpty(rect))
        return;
    // Keep the list disjoint: add only the parts not yet covered.
    std::vector<clipping_rect> pieces = {rect};
    for (const clipping_rect& existing : fRects) {
        std::vector<clipping_rect> next;
        for (const clipping_rect& piece : pieces)
            Subtract(piece, existing, &next);
        pieces.swap(next);
        if (pieces.empty())
            return;
    }
    fRects.insert(fRects.end(), pieces.begin(), pieces.end());
    Coalesce();
}

void RectRegion::Include(const RectRegion& other) {
    for (const clipping_rect& r : other.fRects)
        Include(r);
}

void RectRegion::Exclude(const clipping_rect& rect) {
    if (IsEmpty(rect) || fRects.empty())
        return;
    std::vector<clipping_rect> next;
    next.reserve(fRects.size() + 4);
    for (const clipping_rect& r : fRects)
        Subtract(r, rect, &next);
    fRects.swap(next);
    Coalesce();
}

void RectRegion::Exclude(const RectRegion& other) {
    for (const clipping_rect& r : other.fRects)
        Exclude(r);
}

void RectRegion::IntersectWith(const clipping_rect& rect) {
    std::vector<clipping_rect> next;
    for (const clipping_rect& r : fRects) {
        clipping_rect common;
        if (Intersect(r, rect, &common))
            next.push_back(common);
    }
    fRects.swap(next);
}

void RectRegion::IntersectWith(const RectRegion& other) {
    // Both lists are disjoint, so the pairwise intersections are too.
    std::vector<clipping_rect> next;
    for (const clipping_rect& a : fRects) {
        for (const clipping_rect& b : other.fRects) {
            clipping_rect common;
            if (Intersect(a, b, &common))
                next.push_back(common);
        }
    }
    fRects.swap(next);
    Coalesce();
}

void RectRegion::OffsetBy(int32 dx, int32 dy) {
    for (clipping_rect& r : fRects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool RectRegion::operator==(const RectRegion& other) const {
    if (Area() != other.Area())
        return false;
    RectRegion common = *this;
    common.IntersectWith(other);
    return common.Area() == Area();
}

void RectRegion::Coalesce() {
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < fRects.size() && !merged; i++) {
            for (size_t j = i + 1; j < fRects.size(); j++) {
                clipping_rect& a = fRects[i];
                const clipping_rect& b = fRects[j];
                const bool sideBySide = a.top == b.top && a.bottom == b.bottom &&
                                        (a.right + 1 == b.left || b.right + 1 == a.left);
                const bool stacked = a.left == b.left && a.right == b.right &&
                                     (a.bottom + 1 == b.top || b.bottom + 1 == a.top);
                if (sideBySide || stacked) {
                    a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                         std::max(a.bottom, b.bottom)};
                    fRects.erase(fRects.begin() + long(j));
                    merged = true;
                    break;
                }
            }
        }
    }
}
