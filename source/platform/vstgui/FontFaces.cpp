#include "platform/vstgui/FontFaces.h"

#include "base/log.h"
#include "platform/vstgui/Font.h"

#include <array>
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

// The files the build embeds (cmake/OrvoEmbed.cmake), under their assembler names.
namespace zulib::embedded
{
#define ORVO_EMBEDDED_FILE(name)                                                                             \
    extern const unsigned char name[] __asm__(#name "_bytes");                                               \
    extern const unsigned long long name##_size __asm__(#name "_length");
ORVO_EMBEDDED_FILE(font_dejavu_sans)
ORVO_EMBEDDED_FILE(font_dejavu_sans_bold)
ORVO_EMBEDDED_FILE(font_dejavu_sans_condensed_bold)
ORVO_EMBEDDED_FILE(font_dejavu_sans_mono)
ORVO_EMBEDDED_FILE(font_dejavu_licence)
#undef ORVO_EMBEDDED_FILE
} // namespace zulib::embedded

namespace VSTGUI
{
namespace
{
namespace embedded = zulib::embedded;

enum Face
{
    Sans,
    SansBold,
    SansCondensedBold,
    SansMono,
    SansMonoBold, // the mono face emboldened: the artwork carries no bold mono file
    kFaceCount,
};

struct FaceSource
{
    const unsigned char* bytes;
    const unsigned long long* size;
    bool emboldened;
};

const std::array<FaceSource, kFaceCount> kFaceSources = {{
    {embedded::font_dejavu_sans, &embedded::font_dejavu_sans_size, false},
    {embedded::font_dejavu_sans_bold, &embedded::font_dejavu_sans_bold_size, false},
    {embedded::font_dejavu_sans_condensed_bold, &embedded::font_dejavu_sans_condensed_bold_size, false},
    {embedded::font_dejavu_sans_mono, &embedded::font_dejavu_sans_mono_size, false},
    {embedded::font_dejavu_sans_mono, &embedded::font_dejavu_sans_mono_size, true},
}};

// DejaVu Sans Condensed is DejaVu Sans narrowed to 90 % of its width.
constexpr double kCondensedWidth = 0.9;

const cairo_user_data_key_t kLibraryReference{};

// One FreeType library with every embedded face, loaded once per module.
//
// cairo may hold on to a face after the last editor let it go (its font caches), possibly until
// after this module is unloaded. So FreeType's objects live as long as cairo needs them: every
// cairo face holds a reference to the library, and cairo gives it back through FreeType's own
// FT_Done_Library, which frees the library with all its faces once the last reference goes. No
// code of this module runs at that point. (FT_Done_Library, unlike FT_Done_FreeType, keeps
// FreeType's few-byte allocator record: freeing that under a library still referenced would
// break it.)
class FaceSet
{
public:
    FaceSet()
    {
        if (FT_Init_FreeType(&m_library) != 0)
        {
            LOG_LINE("FreeType cannot start; text is not drawn");
            m_library = nullptr;
            return;
        }
        for (size_t i = 0; i < kFaceCount; ++i)
            m_faces[i] = load(kFaceSources[i]);
    }
    ~FaceSet()
    {
        for (cairo_font_face_t* face : m_faces)
        {
            if (face != nullptr)
                cairo_font_face_destroy(face);
        }
        if (m_library != nullptr)
            FT_Done_Library(m_library);
    }
    FaceSet(const FaceSet&) = delete;
    FaceSet& operator=(const FaceSet&) = delete;

    cairo_font_face_t* face(Face which) const { return m_faces[which]; }

private:
    cairo_font_face_t* load(const FaceSource& source)
    {
        if (m_library == nullptr)
            return nullptr;
        FT_Face ft = nullptr;
        if (FT_New_Memory_Face(m_library, source.bytes, static_cast<FT_Long>(*source.size), 0, &ft) != 0)
        {
            LOG_LINE("An embedded font face cannot be read");
            return nullptr;
        }
        cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
        // FreeType's signature differs from cairo's destroy callback only in its ignored result;
        // the detour through void (*)() is the cast the compilers accept for that.
        const auto releaseLibrary =
            reinterpret_cast<cairo_destroy_func_t>(reinterpret_cast<void (*)()>(&FT_Done_Library));
        FT_Reference_Library(m_library);
        if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
            cairo_font_face_set_user_data(face, &kLibraryReference, m_library, releaseLibrary) !=
                CAIRO_STATUS_SUCCESS)
        {
            LOG_LINE("An embedded font face cannot be handed to cairo");
            FT_Done_Library(m_library);
            cairo_font_face_destroy(face);
            return nullptr;
        }
        if (source.emboldened)
            cairo_ft_font_face_set_synthesize(face, CAIRO_FT_SYNTHESIZE_BOLD);
        return face;
    }

    FT_Library m_library = nullptr;
    std::array<cairo_font_face_t*, kFaceCount> m_faces{};
};

const FaceSet& faces()
{
    static const FaceSet set;
    return set;
}
} // namespace

FontFace findFontFace(std::string_view family, int32_t style)
{
    const bool bold = (style & kBoldFace) != 0;
    FontFace result;
    result.slanted = (style & kItalicFace) != 0;
    Face face = bold ? SansBold : Sans;
    if (family == "DejaVu Sans Mono")
        face = bold ? SansMonoBold : SansMono;
    else if (family == "DejaVu Sans Condensed")
    {
        face = bold ? SansCondensedBold : Sans;
        result.widthScale = bold ? 1 : kCondensedWidth;
    }
    result.face = faces().face(face);
    return result;
}

std::string_view embeddedFontLicence()
{
    return {reinterpret_cast<const char*>(embedded::font_dejavu_licence),
            static_cast<size_t>(embedded::font_dejavu_licence_size)};
}

} // namespace VSTGUI
