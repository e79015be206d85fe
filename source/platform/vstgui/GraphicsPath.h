#pragma once
// Shapes and fills: a path recorded as a list of segments and replayed by the drawing context,
// and a linear gradient of colour stops between offsets 0 and 1.

#include "platform/vstgui/BaseObject.h"
#include "platform/vstgui/Geometry.h"

#include <map>
#include <vector>

namespace VSTGUI
{

class CGradient : public CBaseObject
{
public:
    using ColorStopMap = std::multimap<double, CColor>;

    // Two stops: color1 at offset color1Start, color2 at color2Start.
    static CGradient* create(double color1Start, double color2Start, const CColor& color1,
                             const CColor& color2);
    static CGradient* create(const ColorStopMap& stops);

    void addColorStop(double offset, const CColor& color) { m_stops.emplace(offset, color); }
    const ColorStopMap& getColorStops() const { return m_stops; }

private:
    explicit CGradient(ColorStopMap stops) : m_stops(std::move(stops)) {}
    ColorStopMap m_stops;
};

class CGraphicsPath : public CBaseObject
{
public:
    enum class SegmentKind
    {
        BeginSubpath,
        Line,
        Rect,
        Ellipse,
        Arc,
        Close,
    };
    struct Segment
    {
        SegmentKind kind;
        CRect rect; // Line: (x, y) in left/top; BeginSubpath: start in left/top
        double startAngle = 0;
        double endAngle = 0;
        bool clockwise = true;
    };

    void beginSubpath(const CPoint& start);
    void addLine(const CPoint& to);
    void addRect(const CRect& rect);
    void addEllipse(const CRect& rect);
    // An arc of the ellipse inside rect, angles in degrees, 0 at three o'clock, growing clockwise.
    void addArc(const CRect& rect, double startAngle, double endAngle, bool clockwise);
    void addRoundRect(const CRect& rect, double radius);
    void closeSubpath();

    const std::vector<Segment>& segments() const { return m_segments; }
    CRect getBoundingBox() const;

private:
    std::vector<Segment> m_segments;
};

} // namespace VSTGUI
