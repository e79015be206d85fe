#pragma once
// Loads the built module (Orvo.so, or Orvo_Win32.dll or Orvo_Win64.dll on Windows) once, as a host does, and
// helps the tests drive instances through the binary interface: events, blocks, pitch measurement and the
// module's log lines (which the module writes to the standard output).

#include "platform/vst24/VstHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vsttest
{

// Orvo.so in the build tree; on Windows Orvo_Win32.dll or Orvo_Win64.dll beside the test program.
std::string orvoModulePath();

#ifdef _WIN32
// A file in the test program's own folder, where the Windows build puts the module and the
// files the tests compare with.
std::string besideTestProgram(const char* name);
#endif

// The module, loaded once for the whole test program.
vst24::PluginModule& orvoModule();

// A started instance (sample rate, block size, switched on).
std::unique_ptr<vst24::HostedPlugin> startedOrvo(float sampleRate = 44100, int32_t blockSize = 512);

vst24::HostMidiEvent midi(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2);
vst24::HostMidiEvent sysex(int32_t deltaFrames, std::vector<uint8_t> bytes);

// Renders frames in blocks of the plug-in's block size, sending events (absolute frames in
// deltaFrames) with the block they fall into. Returns the left channel, right appended to right.
std::vector<float> render(vst24::HostedPlugin& plugin, int64_t frames,
                          std::vector<vst24::HostMidiEvent> events, std::vector<float>* right = nullptr);

// Frequency of a steady tone from its rising zero crossings, interpolated.
double measureFrequency(const std::vector<float>& samples, double sampleRate);

// Collects what the process writes to its standard output until its lines are read (or it
// ends); test failures reported after that show on the console again.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    // The whole lines written so far, and their message parts (after "function@line: ").
    std::vector<std::string> lines();
    std::vector<std::string> messages();

private:
    void stop();
    int m_saved = -1;
    std::FILE* m_file = nullptr;
};

} // namespace vsttest
