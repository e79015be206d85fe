/*
 * Keeps each bitmap as a cairo ARGB32 image surface that the bitmap owns and destroys with itself.
 * PNG bytes are decoded by letting cairo's stream reader pull from a span through a cursor.
 * paintPng runs the other way: it paints on a fresh surface and collects cairo's PNG output into a
 * vector. Drawing is passed on to the draw context, which samples the surface directly.
 */
#include "platform/vstgui/Bitmap.h"

#include "base/log.h"
#include "platform/vstgui/DrawContext.h"

#include <cairo.h>
#include <cstring>

namespace VSTGUI
{
namespace
{
// Cursor over the PNG bytes that cairo pulls from; position counts the bytes already handed out.
struct PngReader
{
    std::span<const unsigned char> bytes;
    size_t position = 0;
};

cairo_status_t readPngBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    // Compares the bytes remaining instead of position + length, so the test cannot overflow. A
    // short read fails the whole decode: with 100 bytes, position 96 and length 8, only 4 remain,
    // and the read fails.
    if (reader->bytes.size() - reader->position < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

// Negative sizes are clamped, so cairo is asked for a size of 0 rather than a negative one.
CBitmap::CBitmap(int width, int height)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0)))
{
}

CBitmap::CBitmap(cairo_surface_t* surface, std::string name) : m_surface(surface), m_name(std::move(name)) {}

CBitmap::~CBitmap()
{
    cairo_surface_destroy(m_surface);
}

CBitmap* CBitmap::createFromPng(std::span<const unsigned char> bytes, const std::string& name)
{
    PngReader reader{bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPngBytes, &reader);
    // cairo answers a failed decode with an error surface rather than null, so the status is
    // checked and that surface is still destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        LOG_LINE("Cannot decode the PNG image " << name << " of " << bytes.size() << " bytes");
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // The new bitmap takes over the surface and starts with one reference, which the caller holds.
    return new CBitmap(surface, name);
}

std::vector<unsigned char> paintPng(int width, int height, const std::function<void(cairo_t*)>& paint)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    if (paint)
        paint(cairo);
    // The context is released before encoding, so painting on the surface is finished by then.
    cairo_destroy(cairo);
    std::vector<unsigned char> bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length)
        {
            auto* out = static_cast<std::vector<unsigned char>*>(closure);
            // Each chunk cairo writes is appended, so bytes ends up holding the whole PNG stream.
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

double CBitmap::getWidth() const
{
    return cairo_image_surface_get_width(m_surface);
}
double CBitmap::getHeight() const
{
    return cairo_image_surface_get_height(m_surface);
}

void CBitmap::draw(CDrawContext* context, const CRect& destination, const CPoint& offset, float alpha)
{
    if (context != nullptr)
        context->drawBitmap(this, destination, offset, alpha);
}

} // namespace VSTGUI
