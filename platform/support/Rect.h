/*
 * Keeps four edges as plain floats and derives sizes, corners, tests and moved copies from them.
 * Methods ending in Copy work on a temporary and leave the rectangle unchanged; their counterparts
 * modify it and return a reference for chaining. Nothing reorders the edges, so a rectangle can
 * become invalid and callers test that with IsValid.
 */
#pragma once

#include <algorithm>
#include <type_traits>

#include "platform/support/Point.h"

// A rectangle with inclusive edges: (0, 0, 639, 479) covers 640 x 480 pixels.
// It crosses the plug-in interface by value, so it stays a trivially copyable
// record of exactly four floats.
class BRect {
public:
    float left = 0;
    float top = 0;
    // Right and bottom start below left and top, so a default rectangle is invalid rather than one
    // pixel large.
    float right = -1;
    float bottom = -1;

    constexpr BRect() = default;
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr BRect(BPoint leftTop, BPoint rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

    constexpr void Set(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    // The distance between the edges, one less than the pixels covered: (0, 0, 639, 479) gives
    // 639.
    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    // The cast drops the fraction toward zero, so 9.75 gives 9.
    constexpr int32_t IntegerWidth() const { return static_cast<int32_t>(right - left); }
    constexpr int32_t IntegerHeight() const { return static_cast<int32_t>(bottom - top); }
    constexpr bool IsValid() const { return left <= right && top <= bottom; }
    constexpr BPoint LeftTop() const { return {left, top}; }
    constexpr BPoint RightBottom() const { return {right, bottom}; }
    constexpr BPoint LeftBottom() const { return {left, bottom}; }
    constexpr BPoint RightTop() const { return {right, top}; }

    constexpr bool Contains(BPoint p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    constexpr bool Contains(const BRect& r) const {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    constexpr bool Intersects(const BRect& r) const {
        // Edges are inclusive, so a shared edge is enough: (0, 0, 9, 9) meets (9, 0, 19, 9) but
        // not (10, 0, 19, 9).
        return IsValid() && r.IsValid() && std::max(left, r.left) <= std::min(right, r.right) &&
               std::max(top, r.top) <= std::min(bottom, r.bottom);
    }
    // The common part; invalid when they do not meet.
    constexpr BRect operator&(const BRect& r) const {
        // For (0, 0, 9, 9) and (20, 0, 29, 9) this gives left 20 and right 9, which IsValid
        // rejects.
        return {std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
                std::min(bottom, r.bottom)};
    }
    // The smallest rectangle holding both.
    constexpr BRect operator|(const BRect& r) const {
        return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
                std::max(bottom, r.bottom)};
    }
    constexpr BRect& OffsetBy(float dx, float dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    constexpr BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
    constexpr BRect OffsetByCopy(float dx, float dy) const { return BRect(*this).OffsetBy(dx, dy); }
    constexpr BRect OffsetByCopy(BPoint d) const { return OffsetByCopy(d.x, d.y); }
    // Moves by the distance from the present left top corner, which keeps the size: (10, 10, 19,
    // 19) sent to (0, 0) becomes (0, 0, 9, 9).
    constexpr BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
    constexpr BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
    constexpr BRect OffsetToCopy(float x, float y) const { return BRect(*this).OffsetTo(x, y); }
    constexpr BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }
    // Each edge moves, so the width shrinks by twice dx; negative values grow the rectangle.
    // Insetting (0, 0, 9, 9) by 5 gives (5, 5, 4, 4), which is invalid.
    constexpr BRect& InsetBy(float dx, float dy) {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    constexpr BRect InsetByCopy(float dx, float dy) const { return BRect(*this).InsetBy(dx, dy); }
    constexpr bool operator==(const BRect&) const = default;
};

static_assert(std::is_trivially_copyable_v<BRect> && sizeof(BRect) == 4 * sizeof(float));
