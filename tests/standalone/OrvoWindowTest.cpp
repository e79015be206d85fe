// orvo --no-audio on a virtual display (run under xvfb-run): the window opens with the editor
// and the current program in its title; a click in the patch browser changes both; closing
// the window writes the state that the next start restores; a damaged state file is set aside.

#include "OrvoDisplay.h"
#include "OrvoProcess.h"
#include "ViewPoints.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvotest::OrvoProcess;

class OrvoWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display: run under xvfb-run";
        ASSERT_TRUE(display.ok());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::unique_ptr<OrvoProcess> start()
    {
        auto process = std::make_unique<OrvoProcess>(std::vector<std::string>{"--no-audio"}, folder.string(),
                                                     (folder / "errors.txt").string());
        EXPECT_GT(process->pid(), 0);
        return process;
    }
    // The window of process once it shows a title (the editor is in it by then).
    xcb_window_t windowOf(OrvoProcess& process)
    {
        for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;)
        {
            if (const xcb_window_t window = display.windowOf(process.pid());
                window != 0 && !display.title(window).empty())
                return window;
            if (!process.running())
                break;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "orvo showed no window; it said: " << process.errors();
        return 0;
    }
    std::string titleOnceChangedFrom(xcb_window_t window, const std::string& before)
    {
        std::string now = display.title(window);
        for (auto until = std::chrono::steady_clock::now() + 5s;
             now == before && std::chrono::steady_clock::now() < until;)
        {
            std::this_thread::sleep_for(50ms);
            now = display.title(window);
        }
        return now;
    }
    void closeAndExpectExit(OrvoProcess& process, xcb_window_t window)
    {
        display.requestClose(window);
        EXPECT_EQ(process.waitForExit(15s), 0) << process.errors();
    }

    orvotest::Display display;
    fs::path folder = fs::temp_directory_path() / ("orvo-window-test-" + std::to_string(getpid()));
    fs::path stateFile() const { return folder / "orvo" / "state.bin"; }
};

TEST_F(OrvoWindow, BrowserClickChangesTheTitleAndTheNextStartRestoresIt)
{
    auto first = start();
    const xcb_window_t window = windowOf(*first);
    ASSERT_NE(window, 0u);
    const std::string factoryTitle = display.title(window);
    EXPECT_NE(factoryTitle.find("IA-1"), std::string::npos) << factoryTitle;
    EXPECT_NE(factoryTitle.find("Orvo"), std::string::npos) << factoryTitle;

    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(display.placement(window, x, y, width, height));
    const VSTGUI::CPoint entry = testsupport::windowPointOf("singleB3", width / 2560.0);
    ASSERT_GE(entry.x, 0);
    ASSERT_TRUE(orvotest::runTool({"xdotool", "mousemove", std::to_string(x + static_cast<int>(entry.x)),
                                   std::to_string(y + static_cast<int>(entry.y)), "click", "1"}));
    const std::string chosen = titleOnceChangedFrom(window, factoryTitle);
    EXPECT_NE(chosen.find("IB-4"), std::string::npos) << chosen; // the browser's 12th entry
    // Keys the editor does not use reach orvo's window and are not fatal without audio.
    ASSERT_TRUE(orvotest::runTool({"xdotool", "key", "z", "q", "Right"}));

    closeAndExpectExit(*first, window);
    ASSERT_TRUE(fs::exists(stateFile()));
    EXPECT_GT(fs::file_size(stateFile()), 1000u);

    auto second = start();
    const xcb_window_t again = windowOf(*second);
    ASSERT_NE(again, 0u);
    EXPECT_EQ(display.title(again), chosen);
    // SIGTERM ends it as cleanly as the window does.
    second->signal(SIGTERM);
    EXPECT_EQ(second->waitForExit(15s), 0) << second->errors();
}

TEST_F(OrvoWindow, UndoAndRedoKeysWorkWithThePointerOnTheWindowAndAwayFromIt)
{
    auto process = start();
    const xcb_window_t window = windowOf(*process);
    ASSERT_NE(window, 0u);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(display.placement(window, x, y, width, height));
    const VSTGUI::CPoint mute = testsupport::windowPointOf("Param_SourceS1Mute", width / 2560.0);
    ASSERT_GE(mute.x, 0);
    // Left of the centre, where the key shows its colour and no caption.
    const int px = x + static_cast<int>(mute.x) - static_cast<int>(width * 0.01);
    const int py = y + static_cast<int>(mute.y);
    auto muted = [&]
    { return (display.pixel(px, py) >> 16) > 0x90 && ((display.pixel(px, py) >> 8) & 0xFF) < 0x70; };
    auto shows = [&](bool wanted)
    {
        for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;)
        {
            if (muted() == wanted)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    auto key = [](const char* keys) { return orvotest::runTool({"xdotool", "key", keys}); };

    ASSERT_TRUE(shows(false)) << std::hex << display.pixel(px, py);
    ASSERT_TRUE(
        orvotest::runTool({"xdotool", "mousemove", std::to_string(px), std::to_string(py), "click", "1"}));
    ASSERT_TRUE(shows(true)) << "the click mutes S1";
    // The pointer on the window: the editor's own window takes the keys.
    ASSERT_TRUE(key("ctrl+z"));
    EXPECT_TRUE(shows(false)) << "Ctrl+Z takes the mute back";
    ASSERT_TRUE(key("ctrl+shift+z"));
    EXPECT_TRUE(shows(true)) << "Ctrl+Shift+Z does it again";
    ASSERT_TRUE(key("ctrl+z"));
    ASSERT_TRUE(shows(false));
    ASSERT_TRUE(key("ctrl+y"));
    EXPECT_TRUE(shows(true)) << "Ctrl+Y does it again";

    // The window has the keyboard but the pointer rests elsewhere: the keys reach orvo's own
    // window, which offers them to the editor as a host does.
    int screenWidth = 0, screenHeight = 0;
    display.screenSize(screenWidth, screenHeight);
    ASSERT_TRUE(x + width < screenWidth - 10 || y + height < screenHeight - 10)
        << "no room outside the window";
    ASSERT_TRUE(orvotest::runTool(
        {"xdotool", "mousemove", std::to_string(screenWidth - 5), std::to_string(screenHeight - 5)}));
    ASSERT_TRUE(orvotest::runTool({"xdotool", "windowfocus", "--sync", std::to_string(window)}));
    ASSERT_TRUE(key("ctrl+z"));
    EXPECT_TRUE(shows(false)) << "Ctrl+Z with the pointer away from the window";
    ASSERT_TRUE(key("ctrl+shift+z"));
    EXPECT_TRUE(shows(true)) << "Ctrl+Shift+Z with the pointer away from the window";
    ASSERT_TRUE(key("ctrl+z"));
    ASSERT_TRUE(shows(false));
    ASSERT_TRUE(key("ctrl+y"));
    EXPECT_TRUE(shows(true)) << "Ctrl+Y with the pointer away from the window";
    closeAndExpectExit(*process, window);
}

TEST_F(OrvoWindow, DamagedStateIsSetAsideAndTheFactoryStateLoads)
{
    fs::create_directories(stateFile().parent_path());
    std::ofstream(stateFile(), std::ios::binary) << "this is not a bank chunk";
    auto process = start();
    const xcb_window_t window = windowOf(*process);
    ASSERT_NE(window, 0u);
    EXPECT_NE(display.title(window).find("IA-1"), std::string::npos) << display.title(window);
    const std::string said = process->errors();
    EXPECT_NE(said.find("is damaged"), std::string::npos) << said;
    bool setAside = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(stateFile().parent_path()))
        if (entry.path().filename().string().rfind("state.bin.damaged-", 0) == 0)
        {
            std::ifstream file(entry.path());
            std::string content;
            std::getline(file, content);
            setAside = content == "this is not a bank chunk";
        }
    EXPECT_TRUE(setAside);
    closeAndExpectExit(*process, window);
    EXPECT_TRUE(fs::exists(stateFile())); // the factory state replaced it
}

} // namespace
