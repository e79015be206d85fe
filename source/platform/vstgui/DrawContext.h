#pragma once
// Drawing onto a cairo surface: rectangles, lines, paths with gradients, bitmaps (filtered when
// scaled) and text, with a stack of clip rectangles and transforms. Coordinates are those of the
// view being drawn; the context's transform maps them to the surface's pixels.

#include "platform/vstgui/BaseObject.h"
#include "platform/vstgui/Font.h"
#include "platform/vstgui/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{

class CBitmap;
class CGradient;
class CGraphicsPath;

enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked,
};

enum CDrawMode
{
    kAliasing = 0,
    kAntiAliasing = 1,
};

class CDrawContext
{
public:
    enum PathDrawMode
    {
        kPathFilled,
        kPathFilledEvenOdd,
        kPathStroked,
    };

    // Draws onto the surface (not owned), clipped to clip given in surface pixels.
    CDrawContext(cairo_surface_t* surface, const CRect& clip);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void setFillColor(const CColor& color) { m_state.fillColor = color; }
    void setFrameColor(const CColor& color) { m_state.frameColor = color; }
    void setFontColor(const CColor& color) { m_state.fontColor = color; }
    void setLineWidth(double width) { m_state.lineWidth = width; }
    void setFont(const CFontDesc* font);
    void setDrawMode(CDrawMode mode) { m_state.drawMode = mode; }
    // Multiplies every drawing's opacity.
    void setGlobalAlpha(float alpha) { m_state.globalAlpha = alpha; }
    const CColor& getFillColor() const { return m_state.fillColor; }
    const CColor& getFrameColor() const { return m_state.frameColor; }
    const CColor& getFontColor() const { return m_state.fontColor; }
    double getLineWidth() const { return m_state.lineWidth; }
    float getGlobalAlpha() const { return m_state.globalAlpha; }

    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawLine(const CPoint& from, const CPoint& to);
    // Draws the part of the bitmap starting at offset into destination; scaled by the current
    // transform with a filter that keeps edges smooth when shrinking.
    void drawBitmap(CBitmap* bitmap, const CRect& destination, const CPoint& offset = {}, float alpha = 1.f);
    // Draws one line of UTF-8 text in the current font and font colour, centred vertically in
    // rect and placed horizontally by align; clipped to rect.
    void drawString(std::string_view text, const CRect& rect, CHoriTxtAlign align = kCenterText,
                    bool antialias = true);
    double getStringWidth(std::string_view text);

    CGraphicsPath* createGraphicsPath();
    void drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode = kPathFilled,
                          const CGraphicsTransform* transform = nullptr);
    // Fills the path with the gradient running from startPoint (offset 0) to endPoint (offset 1).
    void fillLinearGradient(CGraphicsPath* path, const CGradient& gradient, const CPoint& startPoint,
                            const CPoint& endPoint, bool evenOdd = false,
                            const CGraphicsTransform* transform = nullptr);

    // Narrows the clip to rect (in current coordinates) until the state is restored.
    void setClipRect(const CRect& rect);
    // The clip in current coordinates.
    CRect getClipRect() const;
    // Saves colours, font, line width, clip and transform; restore returns to them.
    void saveGlobalState();
    void restoreGlobalState();
    // Applies transform on top of the current one until popTransform.
    void pushTransform(const CGraphicsTransform& transform);
    void popTransform();
    const CGraphicsTransform& getCurrentTransform() const { return m_state.transform; }

    cairo_t* cairo() const { return m_cairo; }

private:
    struct State
    {
        CColor fillColor = kWhiteCColor;
        CColor frameColor = kBlackCColor;
        CColor fontColor = kBlackCColor;
        double lineWidth = 1;
        CDrawMode drawMode = kAntiAliasing;
        float globalAlpha = 1.f;
        std::string fontName = "DejaVu Sans";
        double fontSize = 12;
        int32_t fontStyle = kNormalFace;
        CGraphicsTransform transform;
        CRect clip; // in surface pixels
    };
    void applyTransform();
    void setSourceColor(const CColor& color);
    void buildPath(const CGraphicsPath& path);
    // Builds the path under the extra transform, if any, and paints it with `paint`.
    template <typename Paint>
    void paintPath(CGraphicsPath* path, const CGraphicsTransform* transform, Paint paint);
    void strokeOrFill(CDrawStyle style);

    cairo_t* m_cairo;
    State m_state;
    std::vector<State> m_saved;
    std::vector<CGraphicsTransform> m_transforms;
};

// The advance width of text in font, without a surface to draw on (layout and caret placement).
double measureStringWidth(const CFontDesc& font, std::string_view text);

} // namespace VSTGUI
