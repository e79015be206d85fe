// The module's log on Windows goes to the debugger output before the standard output. Without
// a debugger attached, OutputDebugStringA raises the debug-print exception, which a vectored
// handler of the host process sees first: it stands in for the debugger here.

#include "HostFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace
{

constexpr DWORD kDebugPrint = 0x40010006; // DBG_PRINTEXCEPTION_C
std::vector<std::string> g_debuggerOutput;

LONG CALLBACK collectDebuggerOutput(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode != kDebugPrint || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    g_debuggerOutput.emplace_back(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
    return EXCEPTION_CONTINUE_EXECUTION;
}

TEST(OrvoWin32Log, LinesReachTheDebuggerOutputThenTheStandardOutput)
{
    g_debuggerOutput.clear();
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

} // namespace
