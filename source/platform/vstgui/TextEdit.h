#pragma once
// A text field. A click gives it the keyboard focus (the frame then routes keys to it and the
// window takes the keyboard from the host) and selects the whole text. Typing replaces the
// selection; Backspace, Delete, the arrows, Home and End move and edit by character; Control-A
// selects all; Enter or a click elsewhere commits; Escape restores the text it had when the
// focus came. With immediate text change every edit is reported to the listener at once,
// otherwise only the committed change.

#include "platform/vstgui/TextLabel.h"

namespace VSTGUI
{

class CTextEdit : public CTextLabel
{
public:
    CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, std::string text = {},
              CBitmap* background = nullptr);

    void setImmediateTextChange(bool state) { m_immediate = state; }
    bool getImmediateTextChange() const { return m_immediate; }
    // Limits the text to this many bytes (0: no limit).
    void setMaxLength(size_t length) { m_maxLength = length; }

    void setText(const std::string& text) override;
    bool isEditing() const { return m_editing; }
    size_t getCaretPosition() const { return m_caret; }
    // The selected bytes [start, end) of the text; empty when start == end.
    size_t getSelectionStart() const { return std::min(m_anchor, m_caret); }
    size_t getSelectionEnd() const { return std::max(m_anchor, m_caret); }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode& key) override;
    void takeFocus() override;
    void looseFocus() override;
    bool wantsFocus() const override { return true; }

private:
    void edited();
    void replaceSelection(const std::string& insert);
    size_t caretFromPoint(const CPoint& where) const;
    double textStartX() const;

    bool m_immediate = false;
    bool m_editing = false;
    bool m_selecting = false;
    size_t m_maxLength = 0;
    size_t m_caret = 0;
    size_t m_anchor = 0;
    std::string m_textAtFocus;
};

} // namespace VSTGUI
