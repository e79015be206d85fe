// A host that unloads the module once its instances are closed, while the thread that rendered
// lives on: the module leaves nothing behind that runs later (no thread of its own still
// running, no per-thread clean-up of the rendering thread's), so the program goes on and ends
// cleanly. The test program's own thread renders: a second thread is what 32-bit Wine under
// user-mode emulation does not survive.
// A copy of the module under another name is loaded, so that unloading it really unmaps it
// while the rest of the test program keeps the usual module loaded.

#include "HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

namespace
{

TEST(OrvoWindowsModule, UnloadsCleanlyAfterRenderingOnAThreadThatOutlivesIt)
{
    const std::string copy = vsttest::besideTestProgram("OrvoUnloadCopy.dll");
    ASSERT_TRUE(CopyFileA(vsttest::orvoModulePath().c_str(), copy.c_str(), FALSE));
    std::string error;
    std::unique_ptr<vst24::PluginModule> module = vst24::PluginModule::open(copy, error);
    ASSERT_TRUE(module) << error;
    std::unique_ptr<vst24::HostedPlugin> plugin = vst24::HostedPlugin::create(*module, error);
    ASSERT_TRUE(plugin) << error;
    plugin->start(44100, 256);

    std::vector<std::string> lines;
    {
        vsttest::StdoutCapture capture;
        // A block that logs a line while rendering, then notes and more blocks.
        VstEvent odd{};
        odd.type = 98;
        odd.byteSize = sizeof(VstEvent);
        VstEvents block{};
        block.numEvents = 1;
        block.events[0] = &odd;
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        plugin->dispatch(vst24::PluginRequest::ProcessEvents, 0, 0, &block);
        plugin->process(outputs, 256);
        vsttest::render(*plugin, 1024, {vsttest::midi(0, 0x90, 60, 100)});
        plugin.reset();
        module.reset();
        lines = capture.messages();
    }
    EXPECT_EQ(GetModuleHandleA("OrvoUnloadCopy.dll"), nullptr);
    // The line logged during the block was written before the module went.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Unknown event type 98"), lines.end());
    EXPECT_TRUE(DeleteFileA(copy.c_str()));
}

} // namespace
