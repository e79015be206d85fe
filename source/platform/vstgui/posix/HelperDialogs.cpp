/*
 * Shows file dialogs and message boxes through zenity or kdialog, and opens web addresses with
 * xdg-open, all as ChildProcess helpers. startFileDialog and startMessage pick the program with
 * dialogProgram, build its arguments with fileDialogCommand or messageCommand, and wrap the
 * process in a ProcessDialog. The caller polls that dialog until it returns true; its callback
 * then turns the exit code and output into the answer. With no program installed or a failed
 * start, the dialog finishes on its first poll with a null process, giving no files or No to a
 * question.
 */
#include "platform/vstgui/posix/HelperDialogs.h"

#include "base/log.h"
#include "platform/vstgui/posix/ChildProcess.h"

namespace VSTGUI::platform
{
namespace
{
// A path without the final newline of the dialog's output; one path per line.
std::vector<std::string> pathsFromOutput(const std::string& output)
{
    std::vector<std::string> paths;
    size_t start = 0;
    // Output "/a\n/b\n" gives "/a" and "/b"; empty lines are skipped, and a last line without a
    // newline is kept.
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        if (end > start)
            paths.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

bool hasExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // The dot must come after the last slash and not right after it: "a.syx" has an extension,
    // "/x.d/file" and "/x/.hidden" do not.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

// Openers of one window still running; an opener may stay with the browser it started, so it is
// never killed: when the window goes, the openers still running are let go.
class XdgAddressOpener final : public AddressOpener
{
public:
    XdgAddressOpener() = default;
    XdgAddressOpener(const XdgAddressOpener&) = delete;
    XdgAddressOpener& operator=(const XdgAddressOpener&) = delete;
    ~XdgAddressOpener() override
    {
        // A detached process counts as finished, so the ChildProcess destructor's kill leaves it
        // running.
        for (auto& process : m_running)
            process->detach();
    }
    // The prefix test is case-sensitive, since rfind from position 0 matches only at the start.
    bool open(const std::string& address) override
    {
        // Only addresses go to the opener: anything else (an option, a path) is refused.
        if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0)
        {
            LOG_LINE("Refusing to open " << address);
            return false;
        }
        auto process = ChildProcess::start({"xdg-open", address});
        if (process == nullptr)
            return false;
        // Pruning the finished openers here keeps m_running from growing with every address
        // opened.
        poll();
        m_running.push_back(std::move(process));
        return true;
    }
    void poll() override
    {
        std::erase_if(m_running, [](const auto& process) { return process->poll(); });
    }

private:
    std::vector<std::unique_ptr<ChildProcess>> m_running;
};

class ProcessDialog final : public PendingDialog
{
public:
    ProcessDialog(std::unique_ptr<ChildProcess> process, std::function<void(const ChildProcess*)> done)
        : m_process(std::move(process)), m_done(std::move(done))
    {
    }
    bool poll() override
    {
        if (m_finished)
            return true;
        // A null process, because no program exists or it could not start, finishes on the first
        // poll.
        if (m_process != nullptr && !m_process->poll())
            return false;
        m_finished = true;
        // m_finished is set first, so m_done runs once even if poll is called again.
        m_done(m_process.get());
        return true;
    }

private:
    std::unique_ptr<ChildProcess> m_process;
    std::function<void(const ChildProcess*)> m_done;
    bool m_finished = false;
};
} // namespace

std::string dialogProgram()
{
    // Each call searches PATH again; zenity wins when both are installed.
    for (const char* program : {"zenity", "kdialog"})
    {
        if (ChildProcess::isInstalled(program))
            return program;
    }
    return {};
}

std::vector<std::string> fileDialogCommand(const std::string& program, const FileDialogRequest& request)
{
    std::vector<std::string> command;
    if (program == "zenity")
    {
        command = {"zenity", "--file-selection", "--title=" + request.title};
        if (request.save)
        {
            command.emplace_back("--save");
            command.emplace_back("--confirm-overwrite");
        }
        // For a save into "/home/u" named "x.syx" the start is "/home/u/x.syx"; an open gets just
        // "/home/u/".
        std::string start = request.initialDirectory;
        if (!start.empty() && start.back() != '/')
            start += '/';
        if (request.save && !request.defaultSaveName.empty())
            start += request.defaultSaveName;
        if (!start.empty())
            command.push_back("--filename=" + start);
        // A filter with description "Banks" and extension "syx" becomes "--file-filter=Banks |
        // *.syx".
        for (const FileFilter& filter : request.filters)
            command.push_back("--file-filter=" + filter.description + " | *." + filter.extension);
        if (request.ownerWindow != 0)
            command.push_back("--attach=" + std::to_string(request.ownerWindow));
        return command;
    }
    if (program == "kdialog")
    {
        command = {"kdialog", "--title", request.title};
        if (request.ownerWindow != 0)
        {
            command.emplace_back("--attach");
            command.push_back(std::to_string(request.ownerWindow));
        }
        command.emplace_back(request.save ? "--getsavefilename" : "--getopenfilename");
        // With no start directory "." is used, so a save of "x.syx" starts at "./x.syx".
        std::string start = request.initialDirectory.empty() ? "." : request.initialDirectory;
        if (request.save && !request.defaultSaveName.empty())
            start += "/" + request.defaultSaveName;
        command.push_back(start);
        std::string filters;
        for (const FileFilter& filter : request.filters)
        {
            // Appended piece by piece: GCC 12 at -O3 takes the temporaries of "a" + b for an
            // overlapping copy and stops the build.
            if (!filters.empty())
                filters += '\n';
            filters += "*.";
            filters += filter.extension;
            filters += '|';
            filters += filter.description;
        }
        // The filters travel as one argument, one "*.ext|description" entry per line; with no
        // filters it is an empty argument.
        command.push_back(filters);
        return command;
    }
    return {};
}

std::vector<std::string> messageCommand(const std::string& program, MessageKind kind,
                                        const std::string& title, const std::string& text,
                                        uint64_t ownerWindow)
{
    // Title and text are single argv entries for posix_spawnp, never a shell line, so their quotes
    // and spaces reach the program as they are.
    if (program == "zenity")
    {
        // The text is shown as it is: no markup, however it looks.
        std::vector<std::string> command = {"zenity", kind == MessageKind::Question ? "--question" : "--info",
                                            "--no-markup", "--title=" + title, "--text=" + text};
        if (ownerWindow != 0)
            command.push_back("--attach=" + std::to_string(ownerWindow));
        return command;
    }
    if (program == "kdialog")
    {
        std::vector<std::string> command = {"kdialog", "--title", title};
        if (ownerWindow != 0)
        {
            command.emplace_back("--attach");
            command.push_back(std::to_string(ownerWindow));
        }
        command.emplace_back(kind == MessageKind::Question ? "--yesno" : "--msgbox");
        command.push_back(text);
        return command;
    }
    return {};
}

std::unique_ptr<PendingDialog> startFileDialog(const FileDialogRequest& request,
                                               std::function<void(std::vector<std::string>)> done)
{
    const std::string program = dialogProgram();
    std::unique_ptr<ChildProcess> process;
    if (program.empty())
        LOG_LINE("No file dialog program (zenity or kdialog) is installed; no file chosen");
    else
        process = ChildProcess::start(fileDialogCommand(program, request));
    // Only saves get the default extension: with "syx", a chosen "/a/b" becomes "/a/b.syx", while
    // "/a/b.txt" stays.
    const std::string defaultExtension = request.save ? request.defaultExtension : std::string();
    return std::make_unique<ProcessDialog>(
        std::move(process),
        [done = std::move(done), defaultExtension](const ChildProcess* finished)
        {
            std::vector<std::string> paths;
            // A nonzero exit code, or a killed or missing helper, leaves the list empty.
            if (finished != nullptr && finished->exitCode() == 0)
                paths = pathsFromOutput(finished->output());
            if (!defaultExtension.empty())
            {
                for (std::string& path : paths)
                {
                    if (!hasExtension(path))
                        path += "." + defaultExtension;
                }
            }
            done(std::move(paths));
        });
}

std::unique_ptr<PendingDialog> startMessage(MessageKind kind, const std::string& title,
                                            const std::string& text, uint64_t ownerWindow,
                                            std::function<void(bool)> done)
{
    const std::string program = dialogProgram();
    std::unique_ptr<ChildProcess> process;
    if (program.empty())
        LOG_LINE("No dialog program (zenity or kdialog) is installed; answering No to: " << text);
    else
        process = ChildProcess::start(messageCommand(program, kind, title, text, ownerWindow));
    return std::make_unique<ProcessDialog>(std::move(process),
                                           [done = std::move(done), kind](const ChildProcess* finished)
                                           {
                                               const bool yes =
                                                   finished != nullptr && finished->exitCode() == 0;
                                               // A Notice always reports true; a Question is true
                                               // only on exit code 0, so a missing program or a
                                               // failed start answers No.
                                               done(kind == MessageKind::Notice || yes);
                                           });
}

bool canShowFileDialogs()
{
    // Searches PATH again on each call.
    return !dialogProgram().empty();
}

std::unique_ptr<AddressOpener> createAddressOpener()
{
    return std::make_unique<XdgAddressOpener>();
}

} // namespace VSTGUI::platform
