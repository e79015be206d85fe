#pragma once
// orvo's command line.

#include <string>
#include <vector>

namespace orvo
{

struct Options
{
    std::string pluginPath;             // empty: the Orvo.so beside the program
    std::string audioDevice;            // empty: the default output; "jack:", "alsa:2", "alsa:USB", ...
    std::vector<std::string> midiPorts; // empty: every input port; "none": only orvo's own port
    std::string statePath;              // empty: the usual place (stateFilePath)
    unsigned sampleRate = 0;            // 0: the device's own rate
    unsigned bufferFrames = 256;
    bool noAudio = false;  // only the window
    bool headless = false; // audio and MIDI without a window
    bool listDevices = false;
    bool verbose = false; // let the instrument's log lines through
    bool help = false;
    std::string sclPath; // a Scala scale to play in, empty: the tuning the state holds
    std::string kbmPath; // its Scala keyboard mapping, empty: the standard one
};

extern const char* const kUsage;

// False and a message in error on an unknown option, a missing or bad value, or options that
// exclude each other.
bool parseOptions(Options& out, const std::vector<std::string>& arguments, std::string& error);

} // namespace orvo
