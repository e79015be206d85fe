#pragma once
// A picture held in memory as premultiplied ARGB pixels, decoded from PNG bytes. Views share
// bitmaps by reference counting. A strip of equal frames stacked vertically (knob filmstrips,
// two-state buttons) is drawn one frame at a time by giving the frame's offset.

#include "platform/vstgui/BaseObject.h"
#include "platform/vstgui/Geometry.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{

class CDrawContext;

class CBitmap : public CBaseObject
{
public:
    // A transparent bitmap of the given size.
    CBitmap(int width, int height);
    ~CBitmap() override;

    // Decodes PNG bytes; null (and one log line) when they are not a PNG image.
    static CBitmap* createFromPng(std::span<const unsigned char> bytes, const std::string& name = {});

    double getWidth() const;
    double getHeight() const;
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    // The name it was created under (the description's bitmap name), for diagnostics.
    const std::string& getName() const { return m_name; }

    // Draws the part of the bitmap starting at offset into destination (in the context's
    // current coordinates), unscaled relative to those coordinates.
    void draw(CDrawContext* context, const CRect& destination, const CPoint& offset = {}, float alpha = 1.f);

    cairo_surface_t* surface() const { return m_surface; }

private:
    explicit CBitmap(cairo_surface_t* surface, std::string name);
    cairo_surface_t* m_surface;
    std::string m_name;
};

// PNG bytes of a width × height picture that paint draws on a transparent canvas (artwork made by
// code, test images).
std::vector<unsigned char> paintPng(int width, int height, const std::function<void(cairo_t*)>& paint);

} // namespace VSTGUI
