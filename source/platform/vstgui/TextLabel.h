#pragma once
// Text views. CParamDisplay draws a text (its value as a number, unless a derived class says
// otherwise) in a font and colour with an alignment, over an optional background colour and
// bitmap. CTextLabel shows a text it is given. Neither takes mouse clicks: they pass through to
// the views beneath (value labels lie over their knobs).

#include "platform/vstgui/Control.h"
#include "platform/vstgui/Font.h"

#include <string>

namespace VSTGUI
{

class CParamDisplay : public CControl
{
public:
    explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr);
    ~CParamDisplay() override;

    // Holds a reference to the font.
    void setFont(CFontRef font);
    CFontRef getFont() const { return m_font; }
    void setFontColor(const CColor& color);
    const CColor& getFontColor() const { return m_fontColor; }
    void setBackColor(const CColor& color);
    const CColor& getBackColor() const { return m_backColor; }
    void setFrameColor(const CColor& color);
    const CColor& getFrameColor() const { return m_frameColor; }
    void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return m_horiAlign; }
    void setTextInset(const CPoint& inset);
    const CPoint& getTextInset() const { return m_textInset; }
    void setAntialias(bool state) { m_antialias = state; }
    // Draws a one-pixel frame in the frame colour.
    void setFrame(bool state);
    bool hasFrame() const { return m_frame; }

    // The text shown: the value with the given precision here.
    virtual std::string getDisplayText() const;
    void setPrecision(int32_t digits) { m_precision = digits; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

protected:
    void drawBack(CDrawContext* context);
    void drawPlatformText(CDrawContext* context, const std::string& text);

    CFontRef m_font;
    CColor m_fontColor = kWhiteCColor;
    CColor m_backColor = kBlackCColor;
    CColor m_frameColor = kBlackCColor;
    CHoriTxtAlign m_horiAlign = kCenterText;
    CPoint m_textInset;
    bool m_antialias = true;
    bool m_frame = false;
    int32_t m_precision = 2;
};

class CTextLabel : public CParamDisplay
{
public:
    explicit CTextLabel(const CRect& size, std::string text = {}, CBitmap* background = nullptr);

    virtual void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    std::string getDisplayText() const override { return m_text; }

protected:
    std::string m_text;
};

} // namespace VSTGUI
