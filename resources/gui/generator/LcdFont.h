#pragma once
// The LCD's character set: 91 characters of 5 x 8 dots each, in the order the editor reads the
// glyph views of "fontExport". Row 0 is the top row; within a row bit 4 is the leftmost dot.

#include <array>
#include <cstdint>
#include <string>

namespace orvo::gui
{

inline constexpr int kGlyphCount = 91;
inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 8;

struct LcdGlyph
{
    unsigned char code; // Windows-1252 character code
    std::array<std::uint8_t, kGlyphRows> rows;
};

// The font in display order: A-Z, a-z, 0-9, then the punctuation of the character map.
const std::array<LcdGlyph, kGlyphCount>& lcdFont();

// Whether the dot in column (0 = left) and row (0 = top) of a glyph is lit.
inline bool glyphDot(const LcdGlyph& glyph, int column, int row)
{
    return (glyph.rows[static_cast<std::size_t>(row)] >> (kGlyphColumns - 1 - column)) & 1u;
}

// The name of glyph's bitmap, for example "tmptext_A"; letters and digits keep their character,
// other characters (and the small letters, so names stay distinct without letter case) use their
// code in hexadecimal: "tmptext_x61" is 'a'.
std::string glyphBitmapName(unsigned char code);

} // namespace orvo::gui
