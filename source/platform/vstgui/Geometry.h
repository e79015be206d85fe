/*
 * Plain value types shared by all views: points, edge-based rectangles, colours, an affine
 * transform and packed mouse and modifier state. A rectangle stores its four edges, and its right
 * and bottom edges are exclusive: pointInside and isEmpty both treat right and bottom as outside.
 * Rectangle operations change the rectangle in place and return it for chaining. The transform
 * maps points and rectangles through a 2 × 3 matrix; the frame reads its zoom from the scale.
 * CButtonState holds button bits, modifier bits and the double-click bit in one word and converts
 * to and from it freely.
 */
#pragma once
// Points, rectangles, colours and the scale-and-offset transform every view works with. Sizes are
// doubles in the coordinates of the view's parent; colours are four bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VSTGUI
{

// Serves as a size too: CRect::getSize returns width and height as a CPoint.
struct CPoint
{
    double x = 0;
    double y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(double px, double py) : x(px), y(py) {}

    CPoint& offset(double dx, double dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    CPoint& offset(const CPoint& delta) { return offset(delta.x, delta.y); }
    constexpr CPoint operator+(const CPoint& other) const { return {x + other.x, y + other.y}; }
    constexpr CPoint operator-(const CPoint& other) const { return {x - other.x, y - other.y}; }
    constexpr CPoint operator*(double factor) const { return {x * factor, y * factor}; }
    CPoint& operator+=(const CPoint& other) { return offset(other); }
    CPoint& operator-=(const CPoint& other) { return offset(-other.x, -other.y); }
    constexpr bool operator==(const CPoint&) const = default;
};

struct CRect
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
    // E.g. origin (10,20) with size (30,40) gives the edges 10, 20, 40, 60.
    constexpr CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y)
    {
    }

    constexpr double getWidth() const { return right - left; }
    constexpr double getHeight() const { return bottom - top; }
    constexpr CPoint getTopLeft() const { return {left, top}; }
    constexpr CPoint getBottomRight() const { return {right, bottom}; }
    constexpr CPoint getSize() const { return {getWidth(), getHeight()}; }
    constexpr CPoint getCenter() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // A zero-width rectangle counts as empty, as does an inverted one.
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }

    CRect& setWidth(double width)
    {
        right = left + width;
        return *this;
    }
    CRect& setHeight(double height)
    {
        bottom = top + height;
        return *this;
    }
    // Keeps the top-left corner and moves right and bottom.
    CRect& setSize(const CPoint& size) { return setWidth(size.x).setHeight(size.y); }
    // Moves the rectangle so that its top-left corner is at origin, keeping its size.
    CRect& moveTo(const CPoint& origin)
    {
        const CPoint size = getSize();
        left = origin.x;
        top = origin.y;
        return setSize(size);
    }
    CRect& offset(double dx, double dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& offset(const CPoint& delta) { return offset(delta.x, delta.y); }
    // Each side moves by dx or dy, so the width shrinks by twice dx; e.g. (0,0,10,10).inset(2,3)
    // gives (2,3,8,7). Negative values grow the rectangle.
    CRect& inset(double dx, double dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    CRect& extend(double dx, double dy) { return inset(-dx, -dy); }

    // Inside means left <= x < right and top <= y < bottom.
    constexpr bool pointInside(const CPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // Strict: rectangles that only share an edge, such as (0,0,10,10) and (10,0,20,10), do not
    // overlap, so the frame's dirty list keeps them apart.
    constexpr bool rectOverlap(const CRect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    // Clips to other. When they are disjoint, right and bottom are held at left and top, so the
    // result is empty, never inverted; e.g. (0,0,10,10) bound to (20,0,30,10) gives (20,0,20,10).
    CRect& bound(const CRect& other)
    {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::max(left, std::min(right, other.right));
        bottom = std::max(top, std::min(bottom, other.bottom));
        return *this;
    }
    CRect& unite(const CRect& other)
    {
        // Empty rectangles are skipped on either side, so uniting into a default rectangle adopts
        // the first real one instead of stretching to the origin.
        if (isEmpty())
            return *this = other;
        if (other.isEmpty())
            return *this;
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
        return *this;
    }
    // The smallest rectangle of whole pixels that covers this one.
    CRect& makeIntegral()
    {
        // E.g. (1.2, 3.7, 5.1, 6.0) becomes (1, 3, 6, 6).
        left = std::floor(left);
        top = std::floor(top);
        right = std::ceil(right);
        bottom = std::ceil(bottom);
        return *this;
    }
    constexpr bool operator==(const CRect&) const = default;
};

struct CColor
{
    // A default colour is opaque white.
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red(r), green(g), blue(b), alpha(a)
    {
    }
    constexpr bool operator==(const CColor&) const = default;
};

inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kTransparentCColor{0, 0, 0, 0};

// p' = (m11 * x + m12 * y + dx, m21 * x + m22 * y + dy); the kit only builds scales and offsets,
// but composition and inversion work for any invertible matrix.
struct CGraphicsTransform
{
    double m11 = 1;
    double m12 = 0;
    double m21 = 0;
    double m22 = 1;
    double dx = 0;
    double dy = 0;

    CGraphicsTransform& translate(double x, double y)
    {
        // Adds to the offset, so the shift applies after the current mapping.
        dx += x;
        dy += y;
        return *this;
    }
    CGraphicsTransform& translate(const CPoint& p) { return translate(p.x, p.y); }
    // Scales after the current mapping (the offset scales too).
    CGraphicsTransform& scale(double sx, double sy)
    {
        m11 *= sx;
        m12 *= sx;
        // E.g. translate(10,0) and then scale(2,2) leaves dx at 20.
        dx *= sx;
        m21 *= sy;
        m22 *= sy;
        dy *= sy;
        return *this;
    }
    // This transform applied after other: (this * other)(p) = this(other(p)).
    CGraphicsTransform operator*(const CGraphicsTransform& other) const
    {
        CGraphicsTransform r;
        r.m11 = m11 * other.m11 + m12 * other.m21;
        r.m12 = m11 * other.m12 + m12 * other.m22;
        r.m21 = m21 * other.m11 + m22 * other.m21;
        r.m22 = m21 * other.m12 + m22 * other.m22;
        // The other transform's offset passes through this matrix before this offset is added.
        r.dx = m11 * other.dx + m12 * other.dy + dx;
        r.dy = m21 * other.dx + m22 * other.dy + dy;
        return r;
    }
    // Exact comparison: a transform that is only near the identity does not count.
    bool isInvariant() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0; }
    // The identity when the matrix cannot be inverted.
    CGraphicsTransform inverse() const
    {
        const double det = m11 * m22 - m12 * m21;
        if (det == 0)
            return {};
        CGraphicsTransform r;
        r.m11 = m22 / det;
        r.m12 = -m12 / det;
        r.m21 = -m21 / det;
        r.m22 = m11 / det;
        // E.g. scale 2 with dx 10 inverts to scale 0.5 with dx −5, and 10 maps back to 0.
        r.dx = -(r.m11 * dx + r.m12 * dy);
        r.dy = -(r.m21 * dx + r.m22 * dy);
        return r;
    }
    CPoint& transform(CPoint& p) const
    {
        const double x = m11 * p.x + m12 * p.y + dx;
        const double y = m21 * p.x + m22 * p.y + dy;
        p = {x, y};
        return p;
    }
    CPoint transformed(CPoint p) const { return transform(p); }
    // The bounding box of the transformed corners.
    CRect& transform(CRect& r) const
    {
        // All four corners are mapped so that flips and rotations still give a correctly ordered
        // box.
        CPoint a{r.left, r.top}, b{r.right, r.top}, c{r.left, r.bottom}, d{r.right, r.bottom};
        transform(a);
        transform(b);
        transform(c);
        transform(d);
        r = {std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y}), std::max({a.x, b.x, c.x, d.x}),
             std::max({a.y, b.y, c.y, d.y})};
        return r;
    }
    CRect transformed(CRect r) const { return transform(r); }
    constexpr bool operator==(const CGraphicsTransform&) const = default;
};

// Mouse buttons and modifier keys held during an event.
enum CButton : uint32_t
{
    kLButton = 1u << 1,
    kMButton = 1u << 2,
    kRButton = 1u << 3,
    kShift = 1u << 4,
    kControl = 1u << 5,
    kAlt = 1u << 6,
    kApple = 1u << 7,
    kButton4 = 1u << 8,
    kButton5 = 1u << 9,
    kDoubleClick = 1u << 10,
};

// The modifier that makes knobs move finely.
inline constexpr uint32_t kZoomModifier = kShift;
// The modifier that sets a control to its default value on click.
inline constexpr uint32_t kDefaultValueModifier = kControl;

class CButtonState
{
public:
    // Implicit from uint32_t, so combined CButton bits can be passed where a state is expected.
    constexpr CButtonState(uint32_t state = 0) : m_state(state) {}
    constexpr uint32_t getButtonState() const
    {
        // Only buttons: modifiers and the double-click bit are masked out, so a value of zero
        // means no button is held.
        return m_state & (kLButton | kMButton | kRButton | kButton4 | kButton5);
    }
    constexpr uint32_t getModifierState() const { return m_state & (kShift | kControl | kAlt | kApple); }
    constexpr bool isLeftButton() const { return (m_state & kLButton) != 0; }
    constexpr bool isRightButton() const { return (m_state & kRButton) != 0; }
    constexpr bool isDoubleClick() const { return (m_state & kDoubleClick) != 0; }
    constexpr uint32_t operator&(uint32_t mask) const { return m_state & mask; }
    constexpr bool operator==(const CButtonState&) const = default;
    // Converts back to the raw word, so bits can be added with | and the state rebuilt.
    constexpr operator uint32_t() const { return m_state; }

private:
    uint32_t m_state;
};

enum CMouseEventResult
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
    kMouseMoveEventHandledButDontNeedMoreEvents,
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText,
};

enum CMouseWheelAxis
{
    kMouseWheelAxisX = 0,
    kMouseWheelAxisY,
};

} // namespace VSTGUI
