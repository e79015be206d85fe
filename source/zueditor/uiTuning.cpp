/*
 * Handles the three tuning keys and reports tuning loads on the display. A key acts on release.
 * The equal-temperament key resets the plugin's tuning, and the other two open a file selector
 * whose callback passes the chosen path to loadScale or loadMapping. Those hand the path to the
 * plugin and show its message. show fits text to the display's columns with firstLine, and
 * showRefusal trims a refusal to the part after the file name.
 */
#include "zueditor/uiTuning.h"

#include "base/log.h"
#include "platform/vstgui/platform/Dialogs.h"
#include "zueditor/ZuEditor.h"
#include "zueditor/uiDisplay.h"
#include "zulib/plugin/Plugin.h"

using namespace VSTGUI;

namespace
{
constexpr size_t kColumns = uiDisplay::kColumns;

// The first line's worth of text, broken after the last space that fits when there is one.
std::string firstLine(const std::string& text, std::string& rest)
{
    // Text that fits is returned whole and leaves rest empty. Otherwise the cut is at the last
    // space at or before column kColumns, or hard at kColumns when there is no space or only one
    // at the start. For a width of 10, "AB CDEFGHIJKL" gives "AB" and rest "CDEFGHIJKL", with
    // rest's leading spaces dropped.
    if (text.size() <= kColumns)
    {
        rest.clear();
        return text;
    }
    size_t cut = text.rfind(' ', kColumns);
    if (cut == std::string::npos || cut == 0)
        cut = kColumns;
    rest = text.substr(cut);
    while (!rest.empty() && rest.front() == ' ')
        rest.erase(0, 1);
    return text.substr(0, cut);
}
} // namespace

uiTuning::uiTuning(ZuEditor* editor) : m_editor(editor)
{
    m_btScale = editor->initView<CKickButton>("btTuningScale");
    m_btMapping = editor->initView<CKickButton>("btTuningMapping");
    m_btEqual = editor->initView<CKickButton>("btTuningEqual");
}

bool uiTuning::valueChanged(CControl* control)
{
    // Controls other than the three keys are left to the caller.
    if (control == nullptr || (control != m_btScale && control != m_btMapping && control != m_btEqual))
        return false;
    // A value of 0.5 or more is the press, which is claimed but not acted on.
    if (control->getValue() >= 0.5f)
        return true; // acts on release
    if (control == m_btEqual)
        backToEqualTemperament();
    else
        chooseFile(control == m_btScale);
    return true;
}

void uiTuning::chooseFile(bool scale)
{
    // Without a dialog program nothing opens; the log and the display say what to install.
    if (!platform::canShowFileDialogs())
    {
        LOG_LINE("No file dialog program (zenity or kdialog) is installed");
        show("NO FILE DIALOG", "install zenity");
        return;
    }
    CNewFileSelector* selector =
        CNewFileSelector::create(m_editor->getFrame(), CNewFileSelector::kSelectFile);
    selector->setTitle(scale ? "Choose a Scala scale" : "Choose a Scala keyboard mapping");
    const CFileExtension extension = scale ? CFileExtension("Scala scale (*.scl)", "scl")
                                           : CFileExtension("Scala keyboard mapping (*.kbm)", "kbm");
    selector->addFileExtension(extension);
    selector->setDefaultExtension(extension);
    selector->run(
        [this, scale](CNewFileSelector* done)
        {
            // With no file selected nothing loads.
            if (done->getNumSelectedFiles() == 0)
                return;
            const std::string path = done->getSelectedFile(0);
            if (scale)
                loadScale(path);
            else
                loadMapping(path);
        });
    // forget drops this function's reference to the selector once run has been started.
    selector->forget();
}

void uiTuning::loadScale(const std::string& path)
{
    std::string message;
    // The plugin fills message in both cases: the text to show after a load, or the reason for a
    // refusal.
    if (m_editor->getPlugin()->loadScalaScale(path, message))
        show("TUNING", message);
    else
        showRefusal("SCALE REFUSED", message);
}

void uiTuning::loadMapping(const std::string& path)
{
    std::string message;
    if (m_editor->getPlugin()->loadKeyboardMapping(path, message))
        show("MAPPING LOADED", message);
    else
        showRefusal("MAPPING REFUSED", message);
}

void uiTuning::backToEqualTemperament()
{
    m_editor->getPlugin()->resetTuning();
    show("TUNING", "12-tone equal temperament");
}

void uiTuning::showRefusal(const std::string& title, const std::string& message)
{
    // The message names the file first; the display has room for where and what only.
    size_t from = message.find(", line ");
    from = from != std::string::npos ? from + 2 : message.find(": ");
    if (from == std::string::npos)
        from = 0;
    else if (message.compare(from, 2, ": ") == 0)
        from += 2;
    if (uiDisplay* display = m_editor->getDisplay())
        display->showMessage(title, message.substr(from));
}

void uiTuning::show(const std::string& title, const std::string& text)
{
    uiDisplay* display = m_editor->getDisplay();
    if (display == nullptr)
        return;
    // A short text sits under the title; a long one takes both lines.
    if (text.size() <= kColumns)
    {
        display->showMessage(title, text);
        return;
    }
    std::string rest;
    const std::string top = firstLine(text, rest);
    std::string unused;
    display->showMessage(top, firstLine(rest, unused));
}
