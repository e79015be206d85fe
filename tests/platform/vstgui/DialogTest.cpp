// File dialogs, questions and notices run as helper programs polled from idle. A stand-in
// "zenity" written by the test answers as the real one does (exit status, chosen path on
// standard output) and records the arguments it got.

#include "LogCapture.h"
#include "ToolkitFixture.h"
#include "platform/vstgui/posix/ChildProcess.h"
#include "platform/vstgui/posix/HelperDialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace VSTGUI;
using namespace toolkittest;
namespace fs = std::filesystem;

namespace
{
// PATH holds only a directory with a stand-in dialog program for the lifetime of the object.
struct FakeDialogProgram
{
    // The process id in the name keeps test processes running at the same time from sharing a
    // directory.
    fs::path directory = fs::temp_directory_path() / ("orvo-dialog-" + std::to_string(::getpid()));
    // An unset PATH is saved as the empty string, so the destructor restores it as an empty PATH
    // rather than leaving it unset.
    std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";

    // script: the body of a /bin/sh script; its arguments are written to args.txt first.
    explicit FakeDialogProgram(const std::string& script, const std::string& name = "zenity")
    {
        fs::create_directories(directory);
        const fs::path program = directory / name;
        // The generated script first writes each argument on its own line to args.txt, then runs
        // the given body, whose exit status and output become the dialog's answer.
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (directory / "args.txt").string()
                               << "'\n"
                               << script << "\n";
        // owner_all replaces the file's permissions with owner read, write and execute, which
        // makes the script runnable.
        fs::permissions(program, fs::perms::owner_all);
        // Only the stand-in: a real dialog program of the machine must not answer instead.
        setenv("PATH", directory.string().c_str(), 1);
    }
    ~FakeDialogProgram()
    {
        setenv("PATH", oldPath.c_str(), 1);
        fs::remove_all(directory);
    }
    // Returns an empty list when the program never ran, because args.txt then does not exist.
    std::vector<std::string> arguments() const
    {
        std::vector<std::string> lines;
        std::ifstream in(directory / "args.txt");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

// Idles the frame until done() or two seconds passed.
template <class Done> bool idleUntil(OffscreenFrame& window, Done done)
{
    // At most 400 rounds of idle plus a 5 ms sleep, roughly two seconds. The final done() call
    // means a condition reached during the last round still counts.
    for (int i = 0; i < 400 && !done(); ++i)
    {
        window.frame->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}
} // namespace

// Only exit status 0 means yes; status 1, status 5 and death by signal all answer no. The answer
// arrives through idle, never during askQuestion, and the callback runs exactly once.
TEST(Dialogs, QuestionsAnswerYesOnlyWhenTheUserSaysYes)
{
    const struct
    {
        const char* script;
        bool yes;
    } cases[] = {{"exit 0", true}, {"exit 1", false}, {"exit 5", false}, {"kill -9 $$", false}};
    for (const auto& c : cases)
    {
        FakeDialogProgram zenity(c.script);
        OffscreenFrame window({0, 0, 100, 100});
        int answers = 0;
        bool yes = !c.yes;
        askQuestion(window.frame, "Vesk' Orvo", "Open <b>this</b>?",
                    [&](bool answer)
                    {
                        ++answers;
                        yes = answer;
                    });
        EXPECT_EQ(answers, 0) << "nothing waits for the answer";
        ASSERT_TRUE(idleUntil(window, [&] { return answers > 0; })) << c.script;
        EXPECT_EQ(yes, c.yes) << c.script;
        EXPECT_EQ(answers, 1);
        // For the yes case, the title with its apostrophe and the text with tags arrive as single
        // arguments, and --no-markup keeps the tags literal.
        if (std::string(c.script) == "exit 0")
        {
            EXPECT_EQ(zenity.arguments(),
                      (std::vector<std::string>{"--question", "--no-markup", "--title=Vesk' Orvo",
                                                "--text=Open <b>this</b>?"}));
        }
    }
}

// The only program on PATH is named not-a-dialog, so neither zenity nor kdialog is found. The
// question is answered no through idle, with exactly one log message. Without a frame, the answer
// no comes at once, with no idle needed.
TEST(Dialogs, AQuestionThatCannotBeAskedAnswersNoWithOneLine)
{
    FakeDialogProgram nothing("exit 0", "not-a-dialog");
    OffscreenFrame window({0, 0, 100, 100});
    testsupport::LogCapture log;
    bool answered = false;
    bool yes = true;
    askQuestion(window.frame, "T", "Overwrite?",
                [&](bool answer)
                {
                    answered = true;
                    yes = answer;
                });
    ASSERT_TRUE(idleUntil(window, [&] { return answered; }));
    EXPECT_FALSE(yes);
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{
                  "No dialog program (zenity or kdialog) is installed; answering No to: Overwrite?"});

    answered = false;
    askQuestion(nullptr, "T", "Overwrite?",
                [&](bool answer)
                {
                    answered = true;
                    yes = answer;
                });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(yes);
}

// The dialog prints /tmp/patch, and the selector appends the default extension to give
// /tmp/patch.syx. Save mode adds --save and --confirm-overwrite after the title.
TEST(Dialogs, FileSelectorReportsThePathWithItsDefaultExtension)
{
    FakeDialogProgram zenity("echo /tmp/patch");
    OffscreenFrame window({0, 0, 100, 100});
    CNewFileSelector* selector = CNewFileSelector::create(window.frame, CNewFileSelector::kSelectSaveFile);
    selector->setTitle("Choose a sysex file");
    selector->addFileExtension(CFileExtension("Sysex File (*.syx)", "syx"));
    selector->setDefaultExtension(CFileExtension("Sysex File (*.syx)", "syx"));
    std::vector<std::string> chosen;
    bool called = false;
    ASSERT_TRUE(selector->run(
        [&](CNewFileSelector* s)
        {
            called = true;
            for (uint32_t i = 0; i < s->getNumSelectedFiles(); ++i)
                chosen.emplace_back(s->getSelectedFile(i));
        }));
    selector->forget(); // the running dialog keeps it alive
    ASSERT_TRUE(idleUntil(window, [&] { return called; }));
    EXPECT_EQ(chosen, std::vector<std::string>{"/tmp/patch.syx"});
    EXPECT_EQ(zenity.arguments(),
              (std::vector<std::string>{"--file-selection", "--title=Choose a sysex file", "--save",
                                        "--confirm-overwrite", "--file-filter=Sysex File (*.syx) | *.syx"}));
}

// The first round cancels with exit status 1. In the second, the program is named absent, so no
// dialog program is found. Both still call back with zero files, and count starts at 99 so that a
// skipped callback would show.
TEST(Dialogs, CancelledOrMissingDialogsReportNoFile)
{
    for (const char* script : {"exit 1", "exit 0"})
    {
        FakeDialogProgram zenity(script, std::string(script) == "exit 1" ? "zenity" : "absent");
        OffscreenFrame window({0, 0, 100, 100});
        CNewFileSelector* selector = CNewFileSelector::create(window.frame);
        bool called = false;
        uint32_t count = 99;
        ASSERT_TRUE(selector->run(
            [&](CNewFileSelector* s)
            {
                called = true;
                count = s->getNumSelectedFiles();
            }));
        selector->forget();
        ASSERT_TRUE(idleUntil(window, [&] { return called; })) << script;
        EXPECT_EQ(count, 0u);
    }
}

// exec makes the shell process itself the 30-second sleep. Closing the frame must end that process
// well within two seconds, and the callback must never run.
TEST(Dialogs, ClosingTheEditorEndsAnOpenDialogWithoutAnswer)
{
    FakeDialogProgram zenity("exec /bin/sleep 30");
    auto* frame = new CFrame({0, 0, 100, 100}, nullptr);
    frame->open(nullptr, PlatformType::kOffscreen);
    bool answered = false;
    askQuestion(frame, "T", "Q", [&](bool) { answered = true; });
    frame->idle();
    EXPECT_EQ(frame->getPendingDialogCount(), 1u);
    const auto start = std::chrono::steady_clock::now();
    frame->forget();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(answered);
}

// zenity gets one --file-filter per filter and the owner as --attach=42. kdialog gets the title
// and owner as separate arguments, a start directory of ".", and all filters joined by newlines as
// pattern|label. An unknown program name yields an empty command.
TEST(Dialogs, CommandLinesOfBothDialogPrograms)
{
    platform::FileDialogRequest open;
    open.title = "Choose a sysex file";
    open.filters = {{"Sysex File (*.syx)", "syx"}, {"Midi File (*.mid)", "mid"}};
    open.ownerWindow = 42;
    EXPECT_EQ(platform::fileDialogCommand("zenity", open),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=Choose a sysex file",
                                        "--file-filter=Sysex File (*.syx) | *.syx",
                                        "--file-filter=Midi File (*.mid) | *.mid", "--attach=42"}));
    EXPECT_EQ(platform::fileDialogCommand("kdialog", open),
              (std::vector<std::string>{"kdialog", "--title", "Choose a sysex file", "--attach", "42",
                                        "--getopenfilename", ".",
                                        "*.syx|Sysex File (*.syx)\n*.mid|Midi File (*.mid)"}));
    EXPECT_EQ(
        platform::messageCommand("kdialog", platform::MessageKind::Notice, "T", "Failed to create file", 0),
        (std::vector<std::string>{"kdialog", "--title", "T", "--msgbox", "Failed to create file"}));
    EXPECT_TRUE(platform::fileDialogCommand("xmessage", open).empty());
}

// Option-like text, plain paths and file or javascript addresses are refused, as is any address
// without a frame. Each refusal logs one line, five in all, and the opener never runs. An https
// address reaches the opener as its only argument.
TEST(Dialogs, OnlyWebAddressesAreOpened)
{
    FakeDialogProgram opener("exit 0", "xdg-open");
    OffscreenFrame window({0, 0, 100, 100});
    testsupport::LogCapture log;
    for (const char* address : {"--help", "/etc/passwd", "file:///etc/passwd", "javascript:alert(1)"})
        EXPECT_FALSE(openWebAddress(window.frame, address)) << address;
    EXPECT_FALSE(openWebAddress(nullptr, "https://example.org/")) << "no window to watch the opener";
    EXPECT_EQ(log.lines().size(), 5u);
    EXPECT_TRUE(opener.arguments().empty());

    ASSERT_TRUE(openWebAddress(window.frame, "https://example.org/a?b=c"));
    ASSERT_TRUE(idleUntil(window, [&] { return !opener.arguments().empty(); }));
    EXPECT_EQ(opener.arguments(), std::vector<std::string>{"https://example.org/a?b=c"});
}

TEST(Dialogs, TwoFramesOnOneThreadKeepTheirOwnDialogs)
{
    // Two editors in one host thread: a frame's idle answers only its own dialogs, and closing
    // one frame ends only its dialogs.
    FakeDialogProgram zenity("/bin/sleep 0.2; exit 0");
    OffscreenFrame first({0, 0, 100, 100});
    // Allocated on the heap so the second frame can be destroyed partway through the test.
    auto* second = new OffscreenFrame({0, 0, 100, 100});
    bool firstAnswered = false;
    bool secondAnswered = false;
    askQuestion(first.frame, "T", "First?", [&](bool) { firstAnswered = true; });
    askQuestion(second->frame, "T", "Second?", [&](bool) { secondAnswered = true; });
    EXPECT_EQ(first.frame->getPendingDialogCount(), 1u);
    EXPECT_EQ(second->frame->getPendingDialogCount(), 1u);
    ASSERT_TRUE(idleUntil(first, [&] { return firstAnswered; }));
    EXPECT_FALSE(secondAnswered) << "nothing polled the second frame's dialog";
    EXPECT_EQ(second->frame->getPendingDialogCount(), 1u);

    askQuestion(first.frame, "T", "Again?", [&](bool) { firstAnswered = true; });
    // Resetting after askQuestion is enough, because the callback only ever runs from idle.
    firstAnswered = false;
    delete second; // its dialog ends unanswered; the first frame's stays
    EXPECT_FALSE(secondAnswered);
    EXPECT_EQ(first.frame->getPendingDialogCount(), 1u);
    ASSERT_TRUE(idleUntil(first, [&] { return firstAnswered; }));
}

// printf runs without a shell, so "$HOME;" is not expanded, and its format repeats once per
// argument: "a b|$HOME;|". A program that cannot be started returns null and logs exactly one
// line.
TEST(ChildProcess, CapturesOutputAndExitCodeWithoutAShell)
{
    auto process = platform::ChildProcess::start({"printf", "%s|", "a b", "$HOME;"});
    ASSERT_NE(process, nullptr);
    while (!process->poll())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_EQ(process->output(), "a b|$HOME;|") << "arguments reach the program as they are";
    testsupport::LogCapture log;
    EXPECT_EQ(platform::ChildProcess::start({"/nonexistent/program"}), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}
