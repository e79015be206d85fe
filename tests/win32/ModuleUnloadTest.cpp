// A host that unloads the module once its instances are closed, while the thread that rendered
// lives on: the module leaves nothing behind that runs later (no thread of its own still running, no
// per-thread clean-up of the audio thread's), so the thread ends and the program goes on.
// A copy of the module under another name is loaded, so that unloading it really unmaps it
// while the rest of the test program keeps the usual module loaded.

#include "HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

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
        // The host's audio thread: renders a few blocks (one logs a line), then waits until
        // the module is gone before it ends.
        std::mutex lock;
        std::condition_variable changed;
        bool rendered = false;
        bool unloaded = false;
        std::thread audio(
            [&]
            {
                VstEvent odd{};
                odd.type = 98;
                odd.byteSize = sizeof(VstEvent);
                VstEvents block{};
                block.numEvents = 1;
                block.events[0] = &odd;
                std::vector<float> left(256), right(256);
                float* outputs[2] = {left.data(), right.data()};
                plugin->dispatch(vst24::PluginRequest::ProcessEvents, 0, 0, &block);
                vsttest::render(*plugin, 1024, {vsttest::midi(0, 0x90, 60, 100)});
                plugin->process(outputs, 256);
                std::unique_lock hold(lock);
                rendered = true;
                changed.notify_all();
                changed.wait(hold, [&] { return unloaded; });
            });
        {
            std::unique_lock hold(lock);
            changed.wait(hold, [&] { return rendered; });
        }
        plugin.reset();
        module.reset();
        const bool gone = GetModuleHandleA("OrvoUnloadCopy.dll") == nullptr;
        {
            std::lock_guard hold(lock);
            unloaded = true;
        }
        changed.notify_all();
        audio.join();
        EXPECT_TRUE(gone);
        lines = capture.messages();
    }
    // The line logged during the block was written before the module went.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Unknown event type 98"), lines.end());
    // A thread started after the unload starts and ends as usual.
    std::thread later([] {});
    later.join();
    EXPECT_TRUE(DeleteFileA(copy.c_str()));
}

} // namespace
