#pragma once
// The desktop's dialogs behind the seam: file choosers, questions and notices, and opening a web
// address. None of them blocks the host: each is started and then polled from the frame's idle
// work, and its answer arrives through a callback on the UI thread. Closing the editor ends a
// dialog still open. One implementation per platform (posix/: helper programs on Linux).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI::platform
{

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

// A dialog in progress: polled from idle until it reports.
class PendingDialog
{
public:
    virtual ~PendingDialog() = default;
    // True once finished (and its callback has run).
    virtual bool poll() = 0;
};

// False when this machine cannot show file dialogs at all (the editor then says so).
bool canShowFileDialogs();
// Starts a file dialog; done receives the chosen paths (empty when cancelled or impossible).
std::unique_ptr<PendingDialog> startFileDialog(const FileDialogRequest& request,
                                               std::function<void(std::vector<std::string>)> done);
// Starts a message box; done receives true for Yes (OK for notices). A question that cannot be
// asked answers No.
std::unique_ptr<PendingDialog> startMessage(MessageKind kind, const std::string& title,
                                            const std::string& text, uint64_t ownerWindow,
                                            std::function<void(bool)> done);

// Opens web addresses in the desktop's browser for one window. What it starts is watched from
// that window's idle work (poll) and let go, not ended, when the opener goes.
class AddressOpener
{
public:
    virtual ~AddressOpener() = default;
    // Opens an http or https address; false for anything else or when it cannot be started.
    virtual bool open(const std::string& address) = 0;
    virtual void poll() = 0;
};
std::unique_ptr<AddressOpener> createAddressOpener();

} // namespace VSTGUI::platform
