#pragma once
// Drawing helpers for the artwork: images, the DejaVu faces loaded from their files, the panel
// texture, bevels and printed text. Everything is deterministic: no system font lookup, no hinting,
// noise from a fixed hash of the pixel's window position.

#include "Layout.h"

#include <cairo.h>
#include <string>

namespace orvo::gui
{

struct Rgb
{
    double r, g, b; // 0..255
};

class Image
{
public:
    Image(int width, int height);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool writePng(const std::string& path) const;

private:
    int m_width, m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

enum class Face
{
    Sans,
    SansBold,
    Condensed,
    CondensedBold,
    Mono,
};

// Selects face and size on cr with fixed rendering options. False when the file cannot be read.
bool setFace(cairo_t* cr, Face face, double size);
// The face behind a description font file name, for example "DejaVuSansCondensed-Bold.ttf".
Face faceForFile(const std::string& file);

enum class Align
{
    Left,
    Centre,
    Right,
};

// Text with extra letter spacing, vertically centred on the rectangle's middle.
void drawText(cairo_t* cr, const std::string& text, const Rect& box, Face face, double size, Rgb color,
              double alpha = 1.0, Align align = Align::Centre, double tracking = 0);
double textWidth(cairo_t* cr, const std::string& text, Face face, double size, double tracking = 0);

void setColor(cairo_t* cr, Rgb color, double alpha = 1.0);
void roundedRect(cairo_t* cr, const Rect& r, double radius);

// The panel: charcoal with fine noise and horizontal brushing, continuous across surfaces because
// it is a function of the window position. lift brightens (plates) or darkens (recesses).
void paintTexture(Image& image, const Rect& windowFrame, double lift);
// Raised plate edge: light top-left, dark bottom-right.
void bevel(cairo_t* cr, const Rect& r, double radius, double strength);
// Sunken field edge: dark top-left, light bottom-right, with a soft inner shadow.
void recess(cairo_t* cr, const Rect& r, double radius, Rgb fill);
// A soft shadow under a rounded rectangle, built from stacked translucent outlines.
void softShadow(cairo_t* cr, const Rect& r, double radius, double spread, double alpha);

// A round shadow fading from inner to outer radius.
void discShadow(cairo_t* cr, double cx, double cy, double inner, double outer, double alpha);
// A disc shaded from top to bottom colour.
void gradientDisc(cairo_t* cr, double cx, double cy, double radius, Rgb top, Rgb bottom);
// An engraved rule: a dark groove with a light lip 1.5 units below it (right of it when vertical).
void engravedLine(cairo_t* cr, double x0, double y0, double x1, double y1, double dark, double light);

// Deterministic value noise in -1..1.
double hashNoise(int x, int y, unsigned seed);

// Printed decorations of the panels.
void drawDecoration(cairo_t* cr, const Decoration& decoration);

// Colours of the design.
inline constexpr Rgb kAccent{60, 232, 120};
inline constexpr Rgb kPrint{158, 164, 170}; // printed section titles
inline constexpr Rgb kListPlate{104, 108, 110};

} // namespace orvo::gui
