#pragma once
// A font by family name, size in the drawing's units and style bits. Drawn with the DejaVu faces
// the module carries (FontFaces.h): "DejaVu Sans" (the kit's default), "DejaVu Sans Condensed"
// and "DejaVu Sans Mono"; other families are drawn as DejaVu Sans.

#include "platform/vstgui/BaseObject.h"

#include <string>

namespace VSTGUI
{

enum CTxtFace : int32_t
{
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
};

class CFontDesc : public CBaseObject
{
public:
    explicit CFontDesc(std::string name = "DejaVu Sans", double size = 12, int32_t style = kNormalFace)
        : m_name(std::move(name)), m_size(size), m_style(style)
    {
    }
    const std::string& getName() const { return m_name; }
    double getSize() const { return m_size; }
    int32_t getStyle() const { return m_style; }
    void setName(std::string name) { m_name = std::move(name); }
    void setSize(double size) { m_size = size; }
    void setStyle(int32_t style) { m_style = style; }

private:
    std::string m_name;
    double m_size;
    int32_t m_style;
};

using CFontRef = CFontDesc*;

} // namespace VSTGUI
