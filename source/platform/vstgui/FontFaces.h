#pragma once
// The DejaVu faces the editor draws its text with. They travel inside the module and are loaded
// through FreeType, so text measures and looks the same on every machine, whatever fonts it has
// installed and however its font settings read.

#include <cstdint>
#include <string_view>

typedef struct _cairo_font_face cairo_font_face_t;

namespace VSTGUI
{

// How a family and style are drawn from the embedded faces.
struct FontFace
{
    cairo_font_face_t* face = nullptr; // shared, not owned; null when no face could be loaded
    double widthScale = 1;             // a narrower family drawn from a wider face
    bool slanted = false;              // italic asked of a family that has only upright faces
};

// The face for family ("DejaVu Sans", "DejaVu Sans Condensed", "DejaVu Sans Mono") and style
// (CTxtFace bits); any other family is drawn with DejaVu Sans. The faces are loaded on first use
// and shared by every editor of the module; cairo locks a face while it draws with it.
FontFace findFontFace(std::string_view family, int32_t style);

// The licence the embedded faces are distributed under (fonts-dejavu-core's copyright file).
std::string_view embeddedFontLicence();

} // namespace VSTGUI
