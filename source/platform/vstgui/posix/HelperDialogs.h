#pragma once
// The dialogs of Linux desktops as helper programs: zenity, or kdialog where zenity is missing,
// started with posix_spawn (ChildProcess) and polled without waiting; web addresses go to
// xdg-open. The command lines are here so tests can check them.

#include "platform/vstgui/platform/Dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI::platform
{

// The command line that asks the question or shows the dialog with the given program
// ("zenity" or "kdialog"); empty for an unknown program.
std::vector<std::string> fileDialogCommand(const std::string& program, const FileDialogRequest& request);
std::vector<std::string> messageCommand(const std::string& program, MessageKind kind,
                                        const std::string& title, const std::string& text,
                                        uint64_t ownerWindow);
// The installed dialog program ("zenity", then "kdialog"), empty when there is none.
std::string dialogProgram();

} // namespace VSTGUI::platform
