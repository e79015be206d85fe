#pragma once
// The emulated two-line, sixteen-character LCD: 32 cells of the UI description whose background
// becomes the glyph of the character shown, a backlight, and the font read from the glyph views
// of "fontExport". Shows the current single, a start-up sequence when the editor opens and the
// firmware screen when clicked. UI thread only.

#include "platform/vstgui/vstgui.h"

#include <array>
#include <map>
#include <string>
#include <string_view>

class ZuEditor;

class uiDisplay : public VSTGUI::IViewMouseListener
{
public:
    static constexpr size_t kColumns = 16;
    using Line = std::array<VSTGUI::CView*, kColumns>;

    // Builds the font and the cells and darkens the display.
    explicit uiDisplay(ZuEditor* editor);
    ~uiDisplay() override;
    uiDisplay(const uiDisplay&) = delete;
    uiDisplay& operator=(const uiDisplay&) = delete;

    // Starts the start-up sequence on the editor's frame's timers (once the frame exists): dark,
    // splash, then the current single.
    void startSequence();
    // Shows the current single: bank on line 0, location and name on line 1.
    void showCurrentSingle();
    // Shows two lines of text for a moment (a few seconds), then the current single again.
    void showMessage(std::string_view top, std::string_view bottom);
    // Writes text into one line, padded with spaces; characters without glyph show '?'.
    void setLine(const Line& cells, std::string_view text);
    // A click on the backlight shows the firmware screen, then the start-up sequence.
    VSTGUI::CMouseEventResult viewOnMouseDown(VSTGUI::CView* view, VSTGUI::CPoint where,
                                              VSTGUI::CButtonState buttons) override;

    // The characters a line shows now, for tests: each cell's glyph read back through the font
    // ('\0' for a cell without one).
    std::string lineText(size_t line) const;
    bool isLit() const;
    size_t glyphCount() const { return m_charToBitmap.size(); }

private:
    void showSplash();
    void showFirmware();
    void startTimer(uint32_t milliseconds, void (uiDisplay::*step)());
    void stopTimer();
    void setLit(bool lit);

    ZuEditor* m_editor;
    VSTGUI::CViewContainer* m_lines = nullptr;
    VSTGUI::CView* m_light = nullptr;
    VSTGUI::CVSTGUITimer* m_timer = nullptr;
    std::array<Line, 2> m_cells{};
    std::map<signed char, VSTGUI::CBitmap*> m_charToBitmap;
};
