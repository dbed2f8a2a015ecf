/*
 * Pairs two floats with constexpr componentwise arithmetic; the compound operators change the
 * point and return it, while + and - leave both operands alone.
 */
#pragma once

// A point in a view's or the screen's coordinates. Trivially copyable.
struct BPoint {
    float x = 0;
    float y = 0;

    constexpr BPoint() = default;
    constexpr BPoint(float px, float py) : x(px), y(py) {}

    constexpr void Set(float px, float py) {
        x = px;
        y = py;
    }
    constexpr BPoint operator+(const BPoint& other) const { return {x + other.x, y + other.y}; }
    constexpr BPoint operator-(const BPoint& other) const { return {x - other.x, y - other.y}; }
    constexpr BPoint& operator+=(const BPoint& other) {
        x += other.x;
        y += other.y;
        return *this;
    }
    constexpr BPoint& operator-=(const BPoint& other) {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    // Compares the floats exactly, so points that differ only by rounding are unequal.
    constexpr bool operator==(const BPoint&) const = default;
};
