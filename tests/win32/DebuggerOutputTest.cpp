// The module's log on Windows goes to the debugger output before the standard output. Without
// a debugger attached, OutputDebugStringA raises the debug-print exception, which a vectored
// handler of the host process sees first: it stands in for the debugger here, and notes which
// lines were written on the audio thread while a block ran there.

#include "HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <windows.h>

namespace
{

constexpr DWORD kDebugPrint = 0x40010006; // DBG_PRINTEXCEPTION_C
// The module's writer thread prints too: the lines are collected under a lock.
std::mutex g_outputLock;
std::vector<std::string> g_debuggerOutput;
std::vector<std::string> g_writtenDuringBlock;
// The thread that renders while a block runs there, 0 between blocks.
std::atomic<DWORD> g_renderingThread{0};

LONG CALLBACK collectDebuggerOutput(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode != kDebugPrint || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    std::string line(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
    std::lock_guard lock(g_outputLock);
    if (g_renderingThread.load() == GetCurrentThreadId())
        g_writtenDuringBlock.push_back(line);
    g_debuggerOutput.push_back(std::move(line));
    return EXCEPTION_CONTINUE_EXECUTION;
}

bool anyContains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(OrvoWin32Log, LinesReachTheDebuggerOutputThenTheStandardOutput)
{
    {
        std::lock_guard lock(g_outputLock);
        g_debuggerOutput.clear();
    }
    void* handler = AddVectoredExceptionHandler(1, &collectDebuggerOutput);
    ASSERT_NE(handler, nullptr);
    std::vector<std::string> printed;
    {
        vsttest::StdoutCapture capture;
        auto plugin = vsttest::startedOrvo();
        printed = capture.lines();
    }
    RemoveVectoredExceptionHandler(handler);

    ASSERT_FALSE(printed.empty());
    ASSERT_GE(g_debuggerOutput.size(), printed.size());
    // Every printed line went to the debugger first, with its newline.
    for (size_t i = 0; i < printed.size(); ++i)
        EXPECT_EQ(g_debuggerOutput[i], printed[i] + "\n") << i;
    EXPECT_NE(g_debuggerOutput.front().find("MyVSTAudioEffect::MyVSTAudioEffect@"), std::string::npos);
    EXPECT_NE(g_debuggerOutput.front().find(": Initializing plugin\n"), std::string::npos);
}

// Lines logged while the host's audio thread delivers events or renders a block wait, and are
// written after the block by a thread that is not rendering; none is lost by the time the
// instance closes.
TEST(OrvoWin32Log, ALineLoggedDuringABlockIsWrittenAfterIt)
{
    {
        std::lock_guard lock(g_outputLock);
        g_debuggerOutput.clear();
        g_writtenDuringBlock.clear();
    }
    void* handler = AddVectoredExceptionHandler(1, &collectDebuggerOutput);
    ASSERT_NE(handler, nullptr);
    {
        vsttest::StdoutCapture capture;
        auto plugin = vsttest::startedOrvo();
        ASSERT_TRUE(plugin);
        VstEvent odd{};
        odd.type = 97;
        odd.byteSize = sizeof(VstEvent);
        VstEvents block{};
        block.numEvents = 1;
        block.events[0] = &odd;
        std::vector<float> left(512), right(512);
        float* outputs[2] = {left.data(), right.data()};
        for (int i = 0; i < 4; ++i)
        {
            g_renderingThread = GetCurrentThreadId();
            plugin->dispatch(vst24::PluginRequest::ProcessEvents, 0, 0, &block);
            plugin->process(outputs, 512);
            g_renderingThread = 0;
        }
        plugin.reset();
        capture.lines();
    }
    RemoveVectoredExceptionHandler(handler);

    std::lock_guard lock(g_outputLock);
    EXPECT_TRUE(anyContains(g_debuggerOutput, "MyVSTAudioEffect::processEvents@"));
    EXPECT_EQ(std::count_if(g_debuggerOutput.begin(), g_debuggerOutput.end(),
                            [](const std::string& line)
                            { return line.find(": Unknown event type 97\n") != std::string::npos; }),
              4);
    EXPECT_EQ(g_writtenDuringBlock, std::vector<std::string>{});
}

} // namespace
