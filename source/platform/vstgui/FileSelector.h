#pragma once
// Dialogs of the editor: choosing a file to open or save (CNewFileSelector), questions with Yes
// and No, notices with OK, and opening a web address. None of them blocks the host: a dialog runs
// as its own program, the frame's idle work polls it, and the result arrives through a callback
// on the UI thread. Closing the editor ends dialogs still open (their callbacks never run).

#include "platform/vstgui/BaseObject.h"

#include <functional>
#include <string>
#include <vector>

namespace VSTGUI
{

class CFrame;

class CFileExtension
{
public:
    CFileExtension(std::string description, std::string extension, std::string mimeType = {},
                   int32_t macType = 0)
        : m_description(std::move(description)), m_extension(std::move(extension)),
          m_mimeType(std::move(mimeType)), m_macType(macType)
    {
    }
    const std::string& getDescription() const { return m_description; }
    const std::string& getExtension() const { return m_extension; }
    const std::string& getMimeType() const { return m_mimeType; }
    int32_t getMacType() const { return m_macType; }

private:
    std::string m_description;
    std::string m_extension;
    std::string m_mimeType;
    int32_t m_macType;
};

class CNewFileSelector : public CBaseObject
{
public:
    enum Style
    {
        kSelectFile,
        kSelectSaveFile,
    };
    using Callback = std::function<void(CNewFileSelector*)>;

    // A selector for the frame's window (the dialog belongs to it and ends with it).
    static CNewFileSelector* create(CFrame* frame, Style style = kSelectFile);

    void setTitle(std::string title) { m_title = std::move(title); }
    void setInitialDirectory(std::string directory) { m_initialDirectory = std::move(directory); }
    void setDefaultSaveName(std::string name) { m_defaultSaveName = std::move(name); }
    // The extension a saved name gets when the user typed none.
    void setDefaultExtension(const CFileExtension& extension)
    {
        m_defaultExtension = extension.getExtension();
    }
    // Filters in the order they are offered.
    void addFileExtension(const CFileExtension& extension) { m_extensions.push_back(extension); }
    const std::vector<CFileExtension>& getFileExtensions() const { return m_extensions; }

    // Opens the dialog and returns at once; callback runs from a later idle when it closes, with
    // the chosen files (none when cancelled or when no dialog program exists). False when the
    // selector has no open frame or already runs.
    bool run(Callback callback);
    uint32_t getNumSelectedFiles() const { return static_cast<uint32_t>(m_selected.size()); }
    const char* getSelectedFile(uint32_t index) const
    {
        return index < m_selected.size() ? m_selected[index].c_str() : nullptr;
    }

private:
    CNewFileSelector(CFrame* frame, Style style) : m_frame(frame), m_style(style) {}

    CFrame* m_frame;
    Style m_style;
    std::string m_title;
    std::string m_initialDirectory;
    std::string m_defaultSaveName;
    std::string m_defaultExtension;
    std::vector<CFileExtension> m_extensions;
    std::vector<std::string> m_selected;
    bool m_running = false;
};

// Asks a question with Yes and No buttons in a dialog owned by the frame's window; answer runs
// from a later idle. A question that cannot be asked (no frame, no dialog program) answers No.
void askQuestion(CFrame* frame, const std::string& title, const std::string& text,
                 std::function<void(bool)> answer);
// Shows a notice with an OK button; done (if any) runs when it is closed.
void showNotice(CFrame* frame, const std::string& title, const std::string& text,
                std::function<void()> done = {});
// Opens an http(s) address in the desktop's browser for the frame's window; false when refused
// or when that cannot be started.
bool openWebAddress(CFrame* frame, const std::string& address);

} // namespace VSTGUI
