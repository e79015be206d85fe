// The editor of the built Orvo.so in a real X11 window on a virtual display (run under
// xvfb-run), driven only through the VST 2.4 binary interface as a Linux host drives it: the
// host makes a window, asks for the rectangle, opens the editor in it and keeps calling idle;
// xdotool clicks and drags with real (XTEST) input; keys come as the host's key requests.
// Where a view lies on screen is read from the embedded UI description at the window's zoom.

#include "../HostFixture.h"
#include "GuiResources.h"
#include "ViewPoints.h"
#include "X11HostWindow.h"
#include "platform/vstgui/posix/ChildProcess.h"
#include "platform/vstgui/vstgui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

using namespace VSTGUI;
using testsupport::HostWindow;
using testsupport::windowPointOf;
using vst24::PluginRequest;

std::string num(double value)
{
    return std::to_string(static_cast<int>(value));
}

class OrvoEditorX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display: run under xvfb-run";
        ASSERT_NE(host.window, 0u);
        plugin = vsttest::startedOrvo();
        ASSERT_NE(plugin, nullptr);
    }

    ERect rect()
    {
        ERect* answer = nullptr;
        EXPECT_EQ(plugin->dispatch(PluginRequest::EditGetRect, 0, 0, &answer), 1);
        return answer != nullptr ? *answer : ERect{};
    }
    void idleFor(int milliseconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until)
        {
            plugin->dispatch(PluginRequest::EditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        auto process = platform::ChildProcess::start(arguments);
        ASSERT_NE(process, nullptr);
        while (!process->poll())
        {
            plugin->dispatch(PluginRequest::EditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(process->exitCode(), 0);
        idleFor(300);
    }
    xcb_window_t child() const { return host.firstChild(); }
    CRect childGeometry(const CRect& expected)
    {
        return host.childGeometryWhen(expected, [&] { idleFor(20); });
    }
    std::vector<uint32_t> picture(int width, int height) { return host.grab(child(), width, height); }
    bool sawAutomationOf(int32_t index) const
    {
        const auto& automations = plugin->record().automations;
        return std::any_of(automations.begin(), automations.end(),
                           [&](const vst24::AutomationRecord& a) { return a.index == index; });
    }

    HostWindow host;
    std::unique_ptr<vst24::HostedPlugin> plugin;
};

TEST_F(OrvoEditorX11, OpensEditsResizesReopensAndClosesWithTheHost)
{
    // Before the first open the host learns the size the editor opens with.
    ERect before = rect();
    EXPECT_EQ(before.right, 1024);
    EXPECT_EQ(before.bottom, 576);
    ASSERT_EQ(plugin->dispatch(PluginRequest::EditOpen, 0, 0, host.handle()), 1);
    idleFor(300);
    ASSERT_EQ(host.children().size(), 1u);
    EXPECT_EQ(childGeometry({0, 0, 1024, 576}), CRect(0, 0, 1024, 576));
    const double zoom = 0.4;
    const std::vector<uint32_t> playMode = picture(1024, 576);

    // The edit button shows edit mode.
    const CPoint edit = windowPointOf("btModeEdit", zoom);
    xdotool({"mousemove", num(edit.x), num(edit.y), "click", "1"});
    const std::vector<uint32_t> editMode = picture(1024, 576);
    EXPECT_NE(editMode, playMode);

    // '2' picks the page of S2, as the host's key request; again, it goes on to the frame.
    EXPECT_EQ(plugin->dispatch(PluginRequest::EditKeyDown, '2', 0, nullptr, 0), 1);
    idleFor(100);
    EXPECT_EQ(plugin->dispatch(PluginRequest::EditKeyDown, '2', 0, nullptr, 0), 0);

    // Dragging the attack knob upwards edits S2's attack: automation between begin and end.
    constexpr int32_t kEnvAttackS2 = 68;
    plugin->record().clear();
    const float attackBefore = plugin->getParameter(kEnvAttackS2);
    const std::vector<uint32_t> beforeDrag = picture(1024, 576);
    const CPoint knob = windowPointOf("Param_SourceS1EnvAttack", zoom);
    xdotool({"mousemove", num(knob.x), num(knob.y), "mousedown", "1", "mousemove", num(knob.x),
             num(knob.y - 30), "mousemove", num(knob.x), num(knob.y - 60), "mouseup", "1"});
    EXPECT_TRUE(sawAutomationOf(kEnvAttackS2));
    EXPECT_GT(plugin->getParameter(kEnvAttackS2), attackBefore);
    const auto& requests = plugin->record().requests;
    const auto begin =
        std::find(requests.begin(), requests.end(), static_cast<int32_t>(vst24::HostRequest::BeginEdit));
    const auto automate =
        std::find(requests.begin(), requests.end(), static_cast<int32_t>(vst24::HostRequest::Automate));
    const auto end =
        std::find(requests.begin(), requests.end(), static_cast<int32_t>(vst24::HostRequest::EndEdit));
    EXPECT_TRUE(begin < automate && automate < end);
    // Each edit also went to the MIDI output as a parameter-change message, with the next block.
    vsttest::render(*plugin, 64, {});
    ASSERT_FALSE(plugin->record().midiOut.empty());
    EXPECT_EQ(plugin->record().midiOut.front().bytes.front(), 0xF0);
    EXPECT_NE(picture(1024, 576), beforeDrag);

    // A project restored while the editor is closed, saved with a larger window: the next open
    // takes its size.
    plugin->dispatch(PluginRequest::EditClose);
    idleFor(100);
    EXPECT_TRUE(host.children().empty());
    std::vector<uint8_t> chunk = plugin->getChunk(false);
    const uint8_t record[] = {20, 0, 0, 0, 1,    0,    0, 0, 0,    0,    0, 0,
                              0,  0, 0, 0, 0x00, 0x04, 0, 0, 0x40, 0x02, 0, 0};
    auto at = std::search(chunk.begin(), chunk.end(), std::begin(record), std::end(record));
    ASSERT_NE(at, chunk.end());
    at[16] = 0x00; // right 1280
    at[17] = 0x05;
    at[20] = 0xD0; // bottom 720
    at[21] = 0x02;
    EXPECT_TRUE(plugin->setChunk(chunk, false));
    ERect restored = rect();
    EXPECT_EQ(restored.right, 1280);
    EXPECT_EQ(restored.bottom, 720);
    ASSERT_EQ(plugin->dispatch(PluginRequest::EditOpen, 0, 0, host.handle()), 1);
    idleFor(300);
    EXPECT_EQ(childGeometry({0, 0, 1280, 720}), CRect(0, 0, 1280, 720));

    // Closed and opened again: the same size.
    plugin->dispatch(PluginRequest::EditClose);
    ASSERT_EQ(plugin->dispatch(PluginRequest::EditOpen, 0, 0, host.handle()), 1);
    idleFor(200);
    EXPECT_EQ(childGeometry({0, 0, 1280, 720}), CRect(0, 0, 1280, 720));
    EXPECT_EQ(rect().right, 1280);

    // The host closes with the editor open.
    plugin.reset();
    EXPECT_TRUE(host.children().empty());
}

} // namespace
