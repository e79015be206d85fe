#pragma once
// The desktop's dialogs as helper programs: zenity, or kdialog where zenity is missing. Each is
// started without waiting; the frame's idle work polls it and the answer arrives through a
// callback on the UI thread. Closing the editor ends a dialog still open.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI::platform
{

class ChildProcess;

struct FileFilter
{
    std::string description; // "Sysex File (*.syx)"
    std::string extension;   // "syx"
};

struct FileDialogRequest
{
    bool save = false;
    std::string title;
    std::vector<FileFilter> filters; // in the order shown
    std::string defaultExtension;    // appended to a saved name without extension
    std::string initialDirectory;
    std::string defaultSaveName;
    uint64_t ownerWindow = 0; // the window the dialog belongs to (0: none)
};

enum class MessageKind
{
    Question, // Yes and No
    Notice,   // OK
};

// The command line that asks the question or shows the dialog with the given program
// ("zenity" or "kdialog"); empty for an unknown program.
std::vector<std::string> fileDialogCommand(const std::string& program, const FileDialogRequest& request);
std::vector<std::string> messageCommand(const std::string& program, MessageKind kind,
                                        const std::string& title, const std::string& text,
                                        uint64_t ownerWindow);
// The installed dialog program ("zenity", then "kdialog"), empty when there is none.
std::string dialogProgram();

// A dialog in progress: polled from idle until it reports.
class PendingDialog
{
public:
    virtual ~PendingDialog() = default;
    // True once finished (and its callback has run).
    virtual bool poll() = 0;
};

// Starts a file dialog; done receives the chosen paths (empty when cancelled or impossible).
std::unique_ptr<PendingDialog> startFileDialog(const FileDialogRequest& request,
                                               std::function<void(std::vector<std::string>)> done);
// Starts a message box; done receives true for Yes (OK for notices). A question that cannot be
// asked answers No.
std::unique_ptr<PendingDialog> startMessage(MessageKind kind, const std::string& title,
                                            const std::string& text, uint64_t ownerWindow,
                                            std::function<void(bool)> done);
// Opens an http or https address with the desktop's opener (xdg-open); false when it could not
// be started. The opener is not waited for; reapOpeners collects the ones that ended.
bool openAddress(const std::string& address);
void reapOpeners();

} // namespace VSTGUI::platform
