// orvo --no-audio on a virtual display (run under xvfb-run): the window opens with the editor
// and the current program in its title; a click in the patch browser changes both; closing
// the window writes the state that the next start restores; a damaged state file is set aside.

#include "OrvoProcess.h"
#include "ViewPoints.h"
#include "platform/vstgui/platform/ChildProcess.h"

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

class Display
{
public:
    Display() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Display() { xcb_disconnect(m_connection); }
    bool ok() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    }
    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr);
        std::string value;
        if (reply != nullptr)
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return value;
    }
    // The top-level window whose _NET_WM_PID is pid, or 0.
    xcb_window_t windowOf(pid_t pid)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr);
        xcb_window_t found = 0;
        if (tree != nullptr)
        {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; ++i)
            {
                const std::string value = property(children[i], atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
                uint32_t owner = 0;
                if (value.size() == 4)
                    std::memcpy(&owner, value.data(), 4);
                if (owner == static_cast<uint32_t>(pid))
                    found = children[i];
            }
        }
        std::free(tree);
        return found;
    }
    std::string title(xcb_window_t window) { return property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING); }
    // The window's place on the screen and its size.
    bool placement(xcb_window_t window, int& x, int& y, int& width, int& height)
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (geometry == nullptr)
            return false;
        width = geometry->width;
        height = geometry->height;
        xcb_translate_coordinates_reply_t* where = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, geometry->root, 0, 0), nullptr);
        std::free(geometry);
        if (where == nullptr)
            return false;
        x = where->dst_x;
        y = where->dst_y;
        std::free(where);
        return true;
    }
    // What a window manager sends when the user closes the window.
    void requestClose(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
};

bool runTool(const std::vector<std::string>& arguments)
{
    auto process = VSTGUI::platform::ChildProcess::start(arguments);
    if (!process)
        return false;
    while (!process->poll())
        std::this_thread::sleep_for(10ms);
    return process->exitCode() == 0;
}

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

    Display display;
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
    ASSERT_TRUE(runTool({"xdotool", "mousemove", std::to_string(x + static_cast<int>(entry.x)),
                         std::to_string(y + static_cast<int>(entry.y)), "click", "1"}));
    const std::string chosen = titleOnceChangedFrom(window, factoryTitle);
    EXPECT_NE(chosen.find("IB-4"), std::string::npos) << chosen; // the browser's 12th entry
    // Keys the editor does not use reach orvo's window and are not fatal without audio.
    ASSERT_TRUE(runTool({"xdotool", "key", "z", "q", "Right"}));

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
