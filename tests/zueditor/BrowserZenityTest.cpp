// The patch browser in a real X11 window on a virtual display (run under xvfb-run), with the
// real zenity file dialog: the test exports the current single by clicking the export button
// and typing the path into the dialog with xdotool, imports the file into another position the
// same way, and checks the bank.

#include "EditorFixture.h"
#include "X11HostWindow.h"
#include "platform/vstgui/posix/ChildProcess.h"
#include "zulib/patch/Sysex.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace editortest;

namespace
{
struct EditorInWindow
{
    zueditortest::CoreHost coreHost;
    zueditortest::Glue glue;
    zulib::Plugin plugin{coreHost};
    std::unique_ptr<ZuEditor> editor;

    explicit EditorInWindow(void* parent)
    {
        coreHost.plugin = &plugin;
        glue.plugin = &plugin;
        editor = std::make_unique<ZuEditor>(&plugin, parent, &glue, &glue, EditorRect{0, 0, 1280, 720});
    }
    void idleFor(int milliseconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until)
        {
            editor->getFrame()->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Runs xdotool while the editor idles, as a host keeps calling idle.
    bool xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        auto process = platform::ChildProcess::start(arguments);
        if (process == nullptr)
            return false;
        while (!process->poll())
        {
            editor->getFrame()->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        idleFor(200);
        return process->exitCode() == 0;
    }
    // Clicks the named button with a real pointer click.
    bool click(const std::string& name)
    {
        const CPoint at = OpenEditor::centreOf(editor->initView<CView>(name));
        return xdotool(
            {"mousemove", "--sync", std::to_string(int(at.x)), std::to_string(int(at.y)), "click", "1"});
    }
    // Waits for the file dialog, types the path into it and confirms. An open dialog gets its
    // location field first (Control-L), so no keystroke lands in the file list's quick search.
    // The field's completion may take the first Return, so Return is pressed again while the
    // dialog stays open.
    bool answerFileDialog(const std::string& path, bool save)
    {
        std::vector<std::string> focus = {"search", "--sync", "--name",      "Choose a sysex file",
                                          "sleep",  "1.5",    "windowfocus", "--sync"};
        if (!save)
            focus.insert(focus.end(), {"key", "ctrl+l", "sleep", "0.5"});
        focus.insert(focus.end(), {"type", "--delay", "30", path}); // type takes every word after it
        if (!xdotool(focus))
            return false;
        for (int attempt = 0; attempt < 4 && editor->getFrame()->getPendingDialogCount() > 0; ++attempt)
        {
            if (!xdotool(
                    {"search", "--name", "Choose a sysex file", "windowfocus", "--sync", "key", "Return"}))
                return editor->getFrame()->getPendingDialogCount() == 0;
            idleFor(1000);
        }
        return true;
    }
    bool idleUntilDialogsClosed()
    {
        for (int i = 0; i < 500 && editor->getFrame()->getPendingDialogCount() > 0; ++i)
            idleFor(20);
        return editor->getFrame()->getPendingDialogCount() == 0;
    }
    zulib::Single single(uint32_t position)
    {
        zulib::Single out;
        EXPECT_TRUE(plugin.getSingle(out, position));
        return out;
    }
};
} // namespace

TEST(BrowserWithZenity, ExportsTheCurrentSingleAndImportsItElsewhere)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    if (!platform::ChildProcess::isInstalled("zenity") || !platform::ChildProcess::isInstalled("xdotool"))
        GTEST_SKIP() << "needs zenity and xdotool";
    testsupport::HostWindow window;
    ASSERT_NE(window.window, 0u);
    EditorInWindow open(window.handle());
    ASSERT_TRUE(open.editor->getFrame()->isOpen());
    open.idleFor(300);

    struct Folder
    {
        fs::path path = fs::temp_directory_path() / ("orvo-zenity-" + std::to_string(::getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder() { fs::remove_all(path); }
    } folder;
    const fs::path file = folder.path / "exported.syx";

    open.plugin.setSingle(45);
    ASSERT_TRUE(open.click("btSingleExport"));
    ASSERT_TRUE(open.answerFileDialog(file.string(), true));
    ASSERT_TRUE(open.idleUntilDialogsClosed());
    ASSERT_TRUE(fs::exists(file));
    zulib::Sysex sysex;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(zulib::Sysex::readFile(bytes, file.string()));
    ASSERT_TRUE(sysex.read(bytes, zulib::Sysex::AnyChannel));
    ASSERT_EQ(sysex.singles.size(), 1u);
    EXPECT_EQ(sysex.singles[0], open.single(45));

    const zulib::Single before = open.single(45);
    ASSERT_NE(open.single(500), before);
    open.plugin.setSingle(500);
    ASSERT_TRUE(open.click("btSingleImport"));
    ASSERT_TRUE(open.answerFileDialog(file.string(), false));
    ASSERT_TRUE(open.idleUntilDialogsClosed());
    EXPECT_EQ(open.single(500), before);
    EXPECT_EQ(open.single(45), before);
    EXPECT_TRUE(open.plugin.isSingleModified(500));
}
