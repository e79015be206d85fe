/*
 * Implements the editable text field on top of CTextLabel. The caret and anchor are byte offsets
 * into the UTF-8 text, the selection is the range between them, and the boundary helpers step over
 * continuation bytes so moves and deletions land on whole code points. takeFocus and looseFocus
 * switch the editing state, keeping a snapshot of the text for Escape and deciding on commit
 * whether to report a change. While editing, textStartX scrolls the text horizontally to keep the
 * caret visible, draw and caretFromPoint both use that origin, and every text change goes through
 * replaceSelection and edited.
 */
#include "platform/vstgui/TextEdit.h"

#include "platform/vstgui/DrawContext.h"
#include "platform/vstgui/Frame.h"

#include <algorithm>

namespace VSTGUI
{
namespace
{
bool isContinuation(char c)
{
    // Continuation bytes have the form 10xxxxxx; for the two bytes C3 A9 of one character, A9 & C0
    // gives 80.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// For the bytes 61 C3 A9 and position 3, the step back reaches 2, skips the continuation byte A9
// and returns 1, the start of that character.
size_t previousBoundary(const std::string& text, size_t position)
{
    if (position == 0)
        return 0;
    --position;
    while (position > 0 && isContinuation(text[position]))
        --position;
    return position;
}

// From position 1 in 61 C3 A9 the step reaches 2, skips A9 and returns 3; at or past the end it
// returns the size.
size_t nextBoundary(const std::string& text, size_t position)
{
    if (position >= text.size())
        return text.size();
    ++position;
    while (position < text.size() && isContinuation(text[position]))
        ++position;
    return position;
}

// Code point E9 is below 800, giving C0|3 = C3 and 80|29 = A9. A value at or above 110000,
// including a negative one cast to unsigned, yields an empty string.
std::string encodeUtf8(int32_t codePoint)
{
    std::string out;
    const auto c = static_cast<uint32_t>(codePoint);
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x110000)
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}
} // namespace

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, std::string text,
                     CBitmap* background)
    : CTextLabel(size, std::move(text), background)
{
    setListener(listener);
    setTag(tag);
    m_horiAlign = kLeftText;
}

void CTextEdit::setText(const std::string& text)
{
    CTextLabel::setText(text);
    m_caret = std::min(m_caret, m_text.size());
    m_anchor = std::min(m_anchor, m_text.size());
}

double CTextEdit::textStartX() const
{
    const double width = measureStringWidth(*m_font, m_text);
    const double left = m_size.left + m_textInset.x;
    const double right = m_size.right - m_textInset.x;
    double x = left;
    if (m_horiAlign == kCenterText)
        x = left + (right - left - width) / 2;
    else if (m_horiAlign == kRightText)
        x = right - width;
    if (m_editing)
    {
        // Keep the caret inside the field when the text is wider than it.
        const double caretX = x + measureStringWidth(*m_font, std::string_view(m_text).substr(0, m_caret));
        // Example: with right at 110 and the caret measured at 130, the text moves left by 22 so
        // the caret sits 2 pixels inside the edge.
        if (caretX > right - 2)
            x -= caretX - (right - 2);
        // Right-aligned text wider than the field with the caret at 0 would start left of the
        // field; the text is then put back at the left edge.
        if (x + measureStringWidth(*m_font, std::string_view(m_text).substr(0, m_caret)) < left)
            x = left;
    }
    return x;
}

size_t CTextEdit::caretFromPoint(const CPoint& where) const
{
    const double start = textStartX();
    size_t best = 0;
    double bestDistance = std::abs(where.x - start);
    // Offset 0 is already the initial best, so the search starts at the next boundary and tries
    // every code point boundary up to the end; a strictly smaller distance is required, so a tie
    // keeps the earlier offset.
    for (size_t position = nextBoundary(m_text, 0); position <= m_text.size();)
    {
        const double x = start + measureStringWidth(*m_font, std::string_view(m_text).substr(0, position));
        const double distance = std::abs(where.x - x);
        if (distance < bestDistance)
        {
            best = position;
            bestDistance = distance;
        }
        // nextBoundary keeps returning the size at the end, so the loop must break here.
        if (position == m_text.size())
            break;
        position = nextBoundary(m_text, position);
    }
    return best;
}

void CTextEdit::draw(CDrawContext* context)
{
    drawBack(context);
    // Outside editing the field draws like a plain label.
    if (!m_editing)
    {
        drawPlatformText(context, m_text);
        setDirty(false);
        return;
    }
    context->saveGlobalState();
    CRect area = m_size;
    area.inset(m_textInset.x, m_textInset.y);
    context->setClipRect(area);
    context->setFont(m_font);
    const double start = textStartX();
    const double selectionLeft =
        start + context->getStringWidth(std::string_view(m_text).substr(0, getSelectionStart()));
    const double selectionRight =
        start + context->getStringWidth(std::string_view(m_text).substr(0, getSelectionEnd()));
    // A 13-point font gives a line height of 16.25, centered in the inset area for both the
    // highlight and the caret.
    const double lineHeight = m_font->getSize() * 1.25;
    const double top = area.top + (area.getHeight() - lineHeight) / 2;
    if (selectionRight > selectionLeft)
    {
        CColor highlight = m_fontColor;
        highlight.alpha = 90;
        context->setFillColor(highlight);
        context->drawRect({selectionLeft, top, selectionRight, top + lineHeight}, kDrawFilled);
    }
    context->setFontColor(m_fontColor);
    const double width = context->getStringWidth(m_text);
    // The rectangle starts at the scrolled origin and is just wider than the text, so left
    // alignment places the string exactly at start; the clip rectangle cuts what overflows.
    context->drawString(m_text, {start, area.top, start + width + 1, area.bottom}, kLeftText, m_antialias);
    const double caretX = start + context->getStringWidth(std::string_view(m_text).substr(0, m_caret));
    context->setFillColor(m_fontColor);
    // The caret is at least 1 pixel wide; a 24-point font gives 2.
    const double caretWidth = std::max(1.0, m_font->getSize() / 12);
    context->drawRect({caretX, top, caretX + caretWidth, top + lineHeight}, kDrawFilled);
    context->restoreGlobalState();
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    // The first click only takes the focus, and takeFocus selects the whole text; later clicks
    // place the caret.
    if (!m_editing)
    {
        if (frame != nullptr)
            frame->setFocusView(this);
        else
            takeFocus();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    m_caret = caretFromPoint(where);
    // With Shift the anchor stays, so the click extends the selection; a double click then
    // overrides both ends to select all.
    if ((buttons & kShift) == 0)
        m_anchor = m_caret;
    if (buttons.isDoubleClick())
    {
        m_anchor = 0;
        m_caret = m_text.size();
    }
    m_selecting = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Dragging only extends a selection started by a press made while already editing.
    if (!m_selecting || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    const size_t caret = caretFromPoint(where);
    if (caret != m_caret)
    {
        m_caret = caret;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseUp(CPoint&, const CButtonState&)
{
    m_selecting = false;
    return kMouseEventHandled;
}

void CTextEdit::takeFocus()
{
    // The guard keeps a repeated focus call from resetting the snapshot that Escape restores.
    if (m_editing)
        return;
    m_editing = true;
    m_textAtFocus = m_text;
    m_anchor = 0;
    m_caret = m_text.size();
    invalid();
}

void CTextEdit::looseFocus()
{
    if (!m_editing)
        return;
    m_editing = false;
    m_selecting = false;
    invalid();
    // With immediate change on, a commit is reported even when the text ended up unchanged.
    if (m_text != m_textAtFocus || m_immediate)
        valueChanged();
}

void CTextEdit::edited()
{
    invalid();
    if (m_immediate)
        valueChanged();
}

void CTextEdit::replaceSelection(const std::string& insert)
{
    const size_t start = getSelectionStart();
    const size_t end = getSelectionEnd();
    std::string text = m_text.substr(0, start) + insert + m_text.substr(end);
    // An edit over the limit is dropped whole: with a limit of 5, "abcd" and a two-byte character
    // typed at the end would make 6 bytes and is rejected.
    if (m_maxLength != 0 && text.size() > m_maxLength)
        return;
    m_text = std::move(text);
    // The caret and anchor both land just after the inserted text, leaving no selection.
    m_caret = m_anchor = start + insert.size();
    edited();
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key)
{
    // Keys are left to others while the field does not edit.
    if (!m_editing)
        return kKeyNotHandled;
    const bool shift = (key.modifier & MODIFIER_SHIFT) != 0;
    const auto move = [&](size_t caret)
    {
        m_caret = caret;
        if (!shift)
            m_anchor = caret;
        invalid();
    };
    switch (key.virt)
    {
    case VKEY_RETURN:
    case VKEY_ENTER:
    case VKEY_TAB:
        // Without a frame the focus loss is done directly so the commit still happens.
        if (CFrame* frame = getFrame())
            frame->setFocusView(nullptr);
        else
            looseFocus();
        return 1;
    case VKEY_ESCAPE:
    {
        const bool changed = m_text != m_textAtFocus;
        m_text = m_textAtFocus;
        m_caret = m_anchor = m_text.size();
        // Resetting the snapshot makes looseFocus see no change, so the commit path does not
        // report the revert.
        m_textAtFocus = m_text;
        const bool immediate = m_immediate;
        m_immediate = false; // the revert is reported once below, not again by the focus loss
        if (CFrame* frame = getFrame())
            frame->setFocusView(nullptr);
        else
            looseFocus();
        m_immediate = immediate;
        // Without immediate change nothing had been reported, so there is nothing to undo.
        if (changed && immediate)
            valueChanged();
        return 1;
    }
    case VKEY_BACK:
        // With no selection the anchor widens one code point back, so replaceSelection deletes
        // that character; at offset 0 the range stays empty and nothing happens.
        if (getSelectionStart() == getSelectionEnd())
            m_anchor = previousBoundary(m_text, m_caret);
        if (getSelectionStart() != getSelectionEnd())
            replaceSelection({});
        return 1;
    case VKEY_DELETE:
        if (getSelectionStart() == getSelectionEnd())
            m_anchor = nextBoundary(m_text, m_caret);
        if (getSelectionStart() != getSelectionEnd())
            replaceSelection({});
        return 1;
    case VKEY_LEFT:
        // Without Shift an existing selection collapses to its start instead of moving the caret
        // one more character.
        move(!shift && getSelectionStart() != getSelectionEnd() ? getSelectionStart()
                                                                : previousBoundary(m_text, m_caret));
        return 1;
    case VKEY_RIGHT:
        move(!shift && getSelectionStart() != getSelectionEnd() ? getSelectionEnd()
                                                                : nextBoundary(m_text, m_caret));
        return 1;
    case VKEY_HOME:
    // The field is a single line, so Up and Down act like Home and End.
    case VKEY_UP:
        move(0);
        return 1;
    case VKEY_END:
    case VKEY_DOWN:
        move(m_text.size());
        return 1;
    default:
        break;
    }
    // Command and Control combinations are consumed while editing; only A has an effect.
    const bool command = (key.modifier & (MODIFIER_COMMAND | MODIFIER_CONTROL)) != 0;
    if (command)
    {
        if (key.character == 'a' || key.character == 'A')
        {
            m_anchor = 0;
            m_caret = m_text.size();
            invalid();
        }
        return 1; // other shortcuts are not for the host while a field edits
    }
    // The space key may arrive without a character, so one is supplied here.
    if (key.virt == VKEY_SPACE)
        key.character = ' ';
    // Control characters below 32 and DEL are swallowed without inserting anything.
    if (key.character >= 32 && key.character != 127)
    {
        replaceSelection(encodeUtf8(key.character));
        return 1;
    }
    return 1;
}

int32_t CTextEdit::onKeyUp(VstKeyCode&)
{
    // Key releases are consumed while editing, matching the consumed key presses.
    return m_editing ? 1 : kKeyNotHandled;
}

} // namespace VSTGUI
