/*
 * Records paths as a list of segments and gradients as a map of colour stops; nothing here draws.
 * Each add call appends one Segment in call order, except addRoundRect, which appends four corner
 * arcs and a Close. The drawing context replays that list, and getBoundingBox folds the segments'
 * rectangles into one.
 */
#include "platform/vstgui/GraphicsPath.h"

namespace VSTGUI
{

CGradient* CGradient::create(double color1Start, double color2Start, const CColor& color1,
                             const CColor& color2)
{
    // A multimap keeps both stops even when the two offsets are equal.
    ColorStopMap stops;
    stops.emplace(color1Start, color1);
    stops.emplace(color2Start, color2);
    return new CGradient(std::move(stops));
}

CGradient* CGradient::create(const ColorStopMap& stops)
{
    return new CGradient(stops);
}

void CGraphicsPath::beginSubpath(const CPoint& start)
{
    // A point is stored as a zero-size rectangle, so getBoundingBox can treat every segment alike.
    m_segments.push_back({SegmentKind::BeginSubpath, {start.x, start.y, start.x, start.y}});
}

void CGraphicsPath::addLine(const CPoint& to)
{
    m_segments.push_back({SegmentKind::Line, {to.x, to.y, to.x, to.y}});
}

void CGraphicsPath::addRect(const CRect& rect)
{
    m_segments.push_back({SegmentKind::Rect, rect});
}

void CGraphicsPath::addEllipse(const CRect& rect)
{
    m_segments.push_back({SegmentKind::Ellipse, rect});
}

void CGraphicsPath::addArc(const CRect& rect, double startAngle, double endAngle, bool clockwise)
{
    m_segments.push_back({SegmentKind::Arc, rect, startAngle, endAngle, clockwise});
}

void CGraphicsPath::addRoundRect(const CRect& rect, double radius)
{
    // The radius is capped at half the shorter side. For a 40 by 20 rect with radius 15, r is 10
    // and d is 20, so the short sides become full half circles. A zero radius or an empty rect
    // falls back to a plain rectangle.
    const double r = std::min({radius, rect.getWidth() / 2, rect.getHeight() / 2});
    if (r <= 0)
        return addRect(rect);
    const double d = 2 * r;
    // The corners run clockwise from the top right. Each is a quarter of a d by d ellipse, so the
    // top right one sweeps 270 to 360 degrees.
    addArc({rect.right - d, rect.top, rect.right, rect.top + d}, 270, 360, true);
    addArc({rect.right - d, rect.bottom - d, rect.right, rect.bottom}, 0, 90, true);
    addArc({rect.left, rect.bottom - d, rect.left + d, rect.bottom}, 90, 180, true);
    addArc({rect.left, rect.top, rect.left + d, rect.top + d}, 180, 270, true);
    closeSubpath();
}

void CGraphicsPath::closeSubpath()
{
    m_segments.push_back({SegmentKind::Close, {}});
}

CRect CGraphicsPath::getBoundingBox() const
{
    CRect box;
    bool first = true;
    for (const Segment& segment : m_segments)
    {
        // A Close segment has an empty rect and would pull the box toward the origin. Arcs and
        // ellipses add their whole rect, so the box can be larger than the drawn shape. An empty
        // path returns a default CRect.
        if (segment.kind == SegmentKind::Close)
            continue;
        CRect r = segment.rect;
        if (first)
            box = r;
        else
        {
            box.left = std::min(box.left, r.left);
            box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.bottom);
        }
        first = false;
    }
    return box;
}

} // namespace VSTGUI
