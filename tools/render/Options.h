#pragma once
// orvo-render's command line.

#include "WavWriter.h"

#include <string>
#include <vector>

namespace render
{

struct Options
{
    std::string pluginPath; // empty: the Orvo.so beside the program
    int program = -1;       // -1: leave the plug-in's current program
    std::vector<std::string> syxFiles;
    std::string sclPath; // a Scala scale to play in, empty: none
    std::string kbmPath; // its Scala keyboard mapping, empty: the standard one
    double sampleRate = 44100;
    int blockSize = 512;
    double tailSeconds = 2.0;
    std::string sysexOutPath;
    SampleFormat format = SampleFormat::Pcm16;
    bool quiet = false;
    bool verbose = false; // let the plug-in's own log lines through
    bool demo = false;
    bool listPrograms = false;
    bool info = false;
    bool help = false;
    std::string midiPath;
    std::string outputPath;
};

extern const char* const kUsage;

// False and a message in error on an unknown option, a missing or bad value, or a combination
// that does not make a render (no input, no output).
bool parseOptions(Options& out, const std::vector<std::string>& arguments, std::string& error);

} // namespace render
