/*
 * Starts the editor's dialogs: choosing files to open or save, Yes/No questions, notices and
 * opening a web address. Each builds a request, hands it to the platform start function with the
 * owner window's native handle, and registers the result with the frame's pending dialogs, so the
 * caller's callback runs later, once the dialog reports. Without an open frame, questions answer
 * No and notices report done at once.
 */
#include "platform/vstgui/FileSelector.h"

#include "base/log.h"
#include "platform/vstgui/Frame.h"
#include "platform/vstgui/platform/Dialogs.h"

namespace VSTGUI
{
namespace
{
// Yields 0 when there is no frame or the frame has no platform window, so the dialog then gets no
// owner window.
uint64_t ownerOf(const CFrame* frame)
{
    return frame != nullptr && frame->getPlatformWindow() != nullptr
               ? frame->getPlatformWindow()->getNativeHandle()
               : 0;
}
} // namespace

CNewFileSelector* CNewFileSelector::create(CFrame* frame, Style style)
{
    return new CNewFileSelector(frame, style);
}

bool CNewFileSelector::run(Callback callback)
{
    // A second run while one is open, or a missing or closed frame, starts nothing and the
    // callback is never called.
    if (m_running || m_frame == nullptr || !m_frame->isOpen())
    {
        LOG_LINE("The file dialog " << m_title << " cannot run now");
        return false;
    }
    platform::FileDialogRequest request;
    request.save = m_style == kSelectSaveFile;
    request.title = m_title;
    for (const CFileExtension& extension : m_extensions)
        request.filters.push_back({extension.getDescription(), extension.getExtension()});
    request.defaultExtension = m_defaultExtension;
    request.initialDirectory = m_initialDirectory;
    request.defaultSaveName = m_defaultSaveName;
    request.ownerWindow = ownerOf(m_frame);
    m_running = true;
    // Cleared so an earlier result is not read as this dialog's choice.
    m_selected.clear();
    // forget comes last in the completion, after the callback, so the callback can still read the
    // selected files.
    remember(); // alive until the dialog reports
    m_frame->addPendingDialog(
        platform::startFileDialog(request,
                                  [this, callback = std::move(callback)](std::vector<std::string> paths)
                                  {
                                      m_selected = std::move(paths);
                                      // Cleared before the callback, so the callback may call run
                                      // again.
                                      m_running = false;
                                      if (callback)
                                          callback(this);
                                      forget();
                                  }));
    return true;
}

void askQuestion(CFrame* frame, const std::string& title, const std::string& text,
                 std::function<void(bool)> answer)
{
    // Without an open frame the answer, false, is given synchronously, before this returns.
    if (frame == nullptr || !frame->isOpen())
    {
        LOG_LINE("No open window to ask in; answering No to: " << text);
        if (answer)
            answer(false);
        return;
    }
    frame->addPendingDialog(platform::startMessage(platform::MessageKind::Question, title, text,
                                                   ownerOf(frame),
                                                   [answer = std::move(answer)](bool yes)
                                                   {
                                                       if (answer)
                                                           answer(yes);
                                                   }));
}

void showNotice(CFrame* frame, const std::string& title, const std::string& text, std::function<void()> done)
{
    if (frame == nullptr || !frame->isOpen())
    {
        LOG_LINE("No open window to show: " << text);
        if (done)
            done();
        return;
    }
    frame->addPendingDialog(platform::startMessage(platform::MessageKind::Notice, title, text, ownerOf(frame),
                                                   [done = std::move(done)](bool)
                                                   {
                                                       if (done)
                                                           done();
                                                   }));
}

bool openWebAddress(CFrame* frame, const std::string& address)
{
    // Only a null frame is refused here; whether a closed frame can open the address is left to
    // openAddress.
    if (frame == nullptr)
    {
        LOG_LINE("No window to open " << address << " for");
        return false;
    }
    return frame->openAddress(address);
}

} // namespace VSTGUI
