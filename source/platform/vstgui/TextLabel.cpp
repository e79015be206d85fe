/*
 * Draws a text view in layers: drawBack paints the fill colour, then the background bitmap, then
 * an optional frame, and drawPlatformText writes the text from getDisplayText inside the inset
 * rectangle. CParamDisplay formats its control value as that text, while CTextLabel overrides
 * getDisplayText with a stored string. The display holds a reference to its font from construction
 * to destruction.
 */
#include "platform/vstgui/TextLabel.h"

#include "platform/vstgui/DrawContext.h"

#include <cstdio>

namespace VSTGUI
{

// Starts with a fresh default font, whose reference the destructor releases.
CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background)
    : CControl(size, nullptr, -1, background), m_font(new CFontDesc)
{
}

CParamDisplay::~CParamDisplay()
{
    m_font->forget();
}

void CParamDisplay::setFont(CFontRef font)
{
    // Null is ignored, so the display always holds a font; passing the current font again must not
    // release it.
    if (font == nullptr || font == m_font)
        return;
    // Takes the new reference before dropping the old one.
    font->remember();
    m_font->forget();
    m_font = font;
    invalid();
}

void CParamDisplay::setFontColor(const CColor& color)
{
    changeLook(m_fontColor, color);
}

void CParamDisplay::setBackColor(const CColor& color)
{
    changeLook(m_backColor, color);
}

void CParamDisplay::setFrameColor(const CColor& color)
{
    changeLook(m_frameColor, color);
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align)
{
    changeLook(m_horiAlign, align);
}

void CParamDisplay::setTextInset(const CPoint& inset)
{
    m_textInset = inset;
    invalid();
}

void CParamDisplay::setFrame(bool state)
{
    m_frame = state;
    invalid();
}

std::string CParamDisplay::getDisplayText() const
{
    char text[64];
    // Fixed-point value with m_precision decimals, e.g. a value of 0.5 with precision 2 gives
    // "0.50".
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(m_precision), static_cast<double>(m_value));
    return text;
}

void CParamDisplay::drawBack(CDrawContext* context)
{
    // The fill is skipped when the view is transparent or the fill colour has zero alpha; the
    // frame is stroked last, so it lies over the bitmap.
    if (!getTransparency() && m_backColor.alpha != 0)
    {
        context->setFillColor(m_backColor);
        context->drawRect(m_size, kDrawFilled);
    }
    if (getBackground() != nullptr)
        context->drawBitmap(getBackground(), m_size, getBackgroundOffset());
    if (m_frame)
    {
        context->setFrameColor(m_frameColor);
        context->setLineWidth(1);
        context->drawRect(m_size, kDrawStroked);
    }
}

void CParamDisplay::drawPlatformText(CDrawContext* context, const std::string& text)
{
    CRect area = m_size;
    // The text area shrinks by the inset on each side.
    area.inset(m_textInset.x, m_textInset.y);
    context->setFont(m_font);
    context->setFontColor(m_fontColor);
    context->drawString(text, area, m_horiAlign, m_antialias);
}

void CParamDisplay::draw(CDrawContext* context)
{
    drawBack(context);
    drawPlatformText(context, getDisplayText());
    setDirty(false);
}

CMouseEventResult CParamDisplay::onMouseDown(CPoint&, const CButtonState&)
{
    // Not handled, so the click goes on to the views below.
    return kMouseEventNotHandled;
}

CTextLabel::CTextLabel(const CRect& size, std::string text, CBitmap* background)
    : CParamDisplay(size, background), m_text(std::move(text))
{
}

void CTextLabel::setText(const std::string& text)
{
    changeLook(m_text, text);
}

} // namespace VSTGUI
