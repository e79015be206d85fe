// Text is drawn with the DejaVu faces the module carries: widths match the faces' own advances
// read from Debian's font files with FreeType, every family and style the artwork names maps to
// its face, and text still draws when the machine offers no fonts at all.

#include "ToolkitFixture.h"
#include "platform/vstgui/DrawContext.h"
#include "platform/vstgui/FontFaces.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ft2build.h>
#include FT_FREETYPE_H

using namespace VSTGUI;
using namespace toolkittest;

namespace
{
const std::string kFontDir = "/usr/share/fonts/truetype/dejavu/";

// The unhinted advance of text in the font file at size, summed glyph by glyph (no kerning, as
// cairo's text calls place glyphs).
double referenceWidth(const std::string& file, double size, const std::string& text)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return -1;
    double units = 0;
    if (FT_New_Face(library, (kFontDir + file).c_str(), 0, &face) == 0)
    {
        for (unsigned char c : text)
        {
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE) == 0)
                units += static_cast<double>(face->glyph->advance.x);
        }
        units = units * size / face->units_per_EM;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return units;
}

// The columns of the image that hold any ink.
int inkedColumns(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    int columns = 0;
    for (int x = 0; x < width; ++x)
    {
        for (int y = 0; y < height; ++y)
        {
            if ((pixelAt(surface, x, y) & 0x00FFFFFF) != 0)
            {
                ++columns;
                break;
            }
        }
    }
    return columns;
}
} // namespace

TEST(Text, WidthsAreTheEmbeddedFacesOwnAdvances)
{
    const std::string text = "Vesk' Orvo SYNTH 0123 {wide} il";
    const struct
    {
        const char* family;
        int32_t style;
        const char* file;
        double tolerance; // relative
    } cases[] = {
        {"DejaVu Sans", kNormalFace, "DejaVuSans.ttf", 1e-9},
        {"DejaVu Sans", kBoldFace, "DejaVuSans-Bold.ttf", 1e-9},
        {"DejaVu Sans", kItalicFace, "DejaVuSans.ttf", 1e-9}, // slanted, not wider
        {"DejaVu Sans Condensed", kBoldFace, "DejaVuSansCondensed-Bold.ttf", 1e-9},
        {"DejaVu Sans Mono", kNormalFace, "DejaVuSansMono.ttf", 1e-9},
        // Drawn from other faces: the upright face narrowed, the mono face emboldened.
        {"DejaVu Sans Condensed", kNormalFace, "DejaVuSansCondensed.ttf", 0.01},
        {"DejaVu Sans Mono", kBoldFace, "DejaVuSansMono-Bold.ttf", 1e-9},
        {"Helvetica", kNormalFace, "DejaVuSans.ttf", 1e-9}, // any other family
    };
    for (const auto& c : cases)
    {
        for (double size : {9.0, 27.0})
        {
            const double expected = referenceWidth(c.file, size, text);
            ASSERT_GT(expected, 0) << c.file;
            const CFontDesc font(c.family, size, c.style);
            EXPECT_NEAR(measureStringWidth(font, text), expected, expected * c.tolerance)
                << c.family << " " << c.style << " " << size;
            // A context measures the same, also under the editor's zoom.
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
            {
                CDrawContext context(surface, {0, 0, 4, 4});
                CGraphicsTransform zoom;
                zoom.scale(0.5, 0.5);
                context.pushTransform(zoom);
                context.setFont(&font);
                EXPECT_NEAR(context.getStringWidth(text), expected, expected * c.tolerance) << c.family;
            }
            cairo_surface_destroy(surface);
        }
    }
}

TEST(Text, DrawsWithoutAnyFontOfTheMachine)
{
    // A font configuration without a single font folder: the module's faces are all there is.
    const auto config = std::filesystem::temp_directory_path() / "orvo-no-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);

    const CFontDesc font("DejaVu Sans", 20);
    const std::string text = "Vesk' Orvo";
    const double width = measureStringWidth(font, text);
    EXPECT_NEAR(width, referenceWidth("DejaVuSans.ttf", 20, text), 1e-9);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 40);
    {
        CDrawContext context(surface, {0, 0, 200, 40});
        context.setFont(&font);
        context.setFontColor(kWhiteCColor);
        context.drawString(text, {0, 0, 200, 40}, kLeftText);
    }
    // Ink across nearly the measured width (the space and the side bearings stay blank).
    const int inked = inkedColumns(surface);
    EXPECT_GT(inked, width * 0.75);
    EXPECT_LE(inked, width + 2);
    cairo_surface_destroy(surface);
    unsetenv("FONTCONFIG_FILE");
    std::filesystem::remove(config);
}

TEST(Text, TheFacesTravelWithTheirLicence)
{
    const std::string_view licence = embeddedFontLicence();
    EXPECT_NE(licence.find("Bitstream Vera"), std::string_view::npos);
    EXPECT_NE(licence.find("DejaVu changes are in public domain"), std::string_view::npos);
    EXPECT_NE(licence.find("Permission is hereby granted"), std::string_view::npos);
}
