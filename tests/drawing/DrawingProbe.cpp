/*
 * Draws a fixed probe picture with cairo from an embedded PNG and an embedded font loaded through
 * FreeType, and measures how far two image surfaces differ pixel by pixel. drawPicture paints a
 * gradient path with a hole, the bitmap at two scales and text at two sizes. It returns a new
 * surface that the caller destroys, or null after printing the cause to stderr. compare then sets
 * that picture against another surface of the same size.
 */
#include "DrawingProbe.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The embedded files (orvo_embed_binary): DejaVu Sans and one of our icons.
namespace zulib::embedded
{
// The assembler names bind these declarations to the symbols that hold the embedded bytes and
// their lengths.
extern const unsigned char probeFace[] __asm__("probeFace_bytes");
extern const unsigned long long probeFace_size __asm__("probeFace_length");
extern const unsigned char probeBitmap[] __asm__("probeBitmap_bytes");
extern const unsigned long long probeBitmap_size __asm__("probeBitmap_length");
} // namespace zulib::embedded

namespace drawingprobe
{
namespace
{

struct MemoryReader
{
    const unsigned char* bytes;
    size_t size;
    size_t position = 0;
};

cairo_status_t readFromMemory(void* closure, unsigned char* data, unsigned int length)
{
    MemoryReader& reader = *static_cast<MemoryReader*>(closure);
    // Cairo's PNG stream callback must supply exactly length bytes. Position never passes size, so
    // the subtraction cannot wrap, and a short tail is reported as a read error.
    if (reader.size - reader.position < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader.bytes + reader.position, length);
    reader.position += length;
    return CAIRO_STATUS_SUCCESS;
}

// The face lives as long as cairo keeps the font face (its caches may outlive our reference).
const cairo_user_data_key_t kFaceKey{};

// Cairo calls this when the font face's last reference goes. The library is fetched through the
// face's glyph slot before the face is freed, and is freed last.
void releaseFace(void* data)
{
    FT_Face face = static_cast<FT_Face>(data);
    FT_Library library = face->glyph->library;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

cairo_font_face_t* embeddedFace()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, zulib::embedded::probeFace,
                           static_cast<FT_Long>(zulib::embedded::probeFace_size), 0, &face) != 0)
    {
        FT_Done_FreeType(library);
        return nullptr;
    }
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    // Until this call succeeds cairo would never release the face, so on failure the face and the
    // library are freed here by hand.
    if (cairo_font_face_set_user_data(fontFace, &kFaceKey, face, &releaseFace) != CAIRO_STATUS_SUCCESS)
    {
        cairo_font_face_destroy(fontFace);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return nullptr;
    }
    return fontFace;
}

} // namespace

cairo_surface_t* drawPicture()
{
    MemoryReader reader{zulib::embedded::probeBitmap, static_cast<size_t>(zulib::embedded::probeBitmap_size)};
    // On a bad stream cairo returns an error surface rather than null, so the status is checked
    // and the surface is still destroyed.
    cairo_surface_t* bitmap = cairo_image_surface_create_from_png_stream(&readFromMemory, &reader);
    if (cairo_surface_status(bitmap) != CAIRO_STATUS_SUCCESS)
    {
        std::fprintf(stderr, "drawing probe: the embedded PNG does not decode\n");
        cairo_surface_destroy(bitmap);
        return nullptr;
    }
    cairo_font_face_t* face = embeddedFace();
    if (face == nullptr)
    {
        std::fprintf(stderr, "drawing probe: the embedded face does not load\n");
        cairo_surface_destroy(bitmap);
        return nullptr;
    }

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.11, 0.13, 0.16);
    cairo_paint(cr);

    // A filled path: curves, a hole (even-odd) and a translucent gradient.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(10, 0, 170, 0);
    cairo_pattern_add_color_stop_rgba(gradient, 0, 0.95, 0.55, 0.1, 0.9);
    cairo_pattern_add_color_stop_rgba(gradient, 1, 0.2, 0.7, 0.95, 0.6);
    cairo_move_to(cr, 14, 120);
    cairo_curve_to(cr, 40, 10, 120, 10, 168, 70);
    cairo_line_to(cr, 120, 128);
    cairo_close_path(cr);
    cairo_arc(cr, 90, 80, 18, 0, 6.283185307179586);
    // With the even-odd rule, the circle inside the closed curve is left unfilled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);

    // The PNG at its size and scaled by 1.5 with the smooth filter.
    cairo_set_source_surface(cr, bitmap, 186, 8);
    cairo_paint(cr);
    // save and restore keep the translation and scale from reaching the text drawn later.
    cairo_save(cr);
    cairo_translate(cr, 250, 8);
    cairo_scale(cr, 1.5, 1.5);
    cairo_set_source_surface(cr, bitmap, 0, 0);
    // The filter is set on the pattern that set_source_surface has just made, so it must follow
    // that call.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);

    // Text in the embedded face: gray antialiasing, slight hinting, at two sizes.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_face(cr, face);
    cairo_set_source_rgb(cr, 0.92, 0.94, 0.88);
    cairo_set_font_size(cr, 19);
    cairo_move_to(cr, 186, 106);
    cairo_show_text(cr, "Vesk' Orvo 1.0");
    cairo_set_font_size(cr, 11);
    cairo_set_source_rgba(cr, 0.6, 0.9, 0.7, 0.85);
    cairo_move_to(cr, 186, 126);
    cairo_show_text(cr, "LCD \xC3\x84\xC3\x96\xC3\x9C 0123456789 -12.5 dB");

    // Errors stick to the context, so one status read before destroying it covers every drawing
    // call; the flush below makes the pixel data complete before anyone reads it.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_font_face_destroy(face);
    cairo_surface_destroy(bitmap);
    cairo_surface_flush(surface);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        std::fprintf(stderr, "drawing probe: drawing failed: %s\n", cairo_status_to_string(status));
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

Difference compare(cairo_surface_t* a, cairo_surface_t* b)
{
    Difference result;
    const int width = cairo_image_surface_get_width(a);
    const int height = cairo_image_surface_get_height(a);
    // Surfaces of different sizes return the result as constructed, without setting sameSize.
    if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b))
        return result;
    result.sameSize = true;
    // An opaque picture read back from a PNG comes without alpha (RGB24, whose fourth byte means
    // nothing): then the colours alone are compared.
    const int channels = cairo_image_surface_get_format(a) == CAIRO_FORMAT_RGB24 ||
                                 cairo_image_surface_get_format(b) == CAIRO_FORMAT_RGB24
                             ? 3
                             : 4;
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const unsigned char* rowsA = cairo_image_surface_get_data(a);
    const unsigned char* rowsB = cairo_image_surface_get_data(b);
    const int strideA = cairo_image_surface_get_stride(a);
    const int strideB = cairo_image_surface_get_stride(b);
    double total = 0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            int pixelLargest = 0;
            // ARGB32 and RGB24 keep blue, green, red and then alpha in a little-endian word.
            for (int c = 0; c < channels; ++c)
            {
                // Pixels are 4 bytes whatever the channel count; with 3 channels, the fourth byte
                // of each pixel is skipped.
                const int difference =
                    std::abs(rowsA[y * strideA + x * 4 + c] - rowsB[y * strideB + x * 4 + c]);
                total += difference;
                pixelLargest = std::max(pixelLargest, difference);
            }
            result.largest = std::max(result.largest, pixelLargest);
            // A pixel counts once if its largest channel difference exceeds 8.
            result.pixelsAbove8 += pixelLargest > 8 ? 1 : 0;
        }
    }
    // The mean is taken over every compared byte: a 2 × 1 picture with 4 channels and a total
    // difference of 16 gives 16 / 8 = 2.
    result.meanDifference = total / (static_cast<double>(channels) * width * height);
    return result;
}

} // namespace drawingprobe
