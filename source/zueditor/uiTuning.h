#pragma once
// The tuning keys of the common page: load a Scala scale, load a Scala keyboard mapping, back to
// equal temperament. Files are chosen with the toolkit's file selector; the LCD shows the
// scale's description for a moment after a load, or why a file was refused. UI thread only.

#include "platform/vstgui/vstgui.h"

#include <string>

class ZuEditor;

class uiTuning
{
public:
    explicit uiTuning(ZuEditor* editor);

    // Takes a click on one of its keys (on release); false for any other control.
    bool valueChanged(VSTGUI::CControl* control);

    // Loads the file as a scale (or a mapping) and shows the outcome, as choosing it would.
    void loadScale(const std::string& path);
    void loadMapping(const std::string& path);
    void backToEqualTemperament();

private:
    void chooseFile(bool scale);
    // The LCD's two lines: a title, then text broken at a space to fit.
    void show(const std::string& title, const std::string& text);
    // The title, then where the file was refused and the start of why (the log has it whole).
    void showRefusal(const std::string& title, const std::string& message);

    ZuEditor* m_editor;
    VSTGUI::CKickButton* m_btScale = nullptr;
    VSTGUI::CKickButton* m_btMapping = nullptr;
    VSTGUI::CKickButton* m_btEqual = nullptr;
};
