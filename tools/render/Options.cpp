/*
 * Turns the command-line words into an Options value and holds the usage text that is printed with
 * errors and for --help. parseOptions starts from the defaults and walks the arguments once,
 * taking the next word as the value of any option that needs one and checking ranges with the two
 * number helpers. At the end it checks that the combination asks for a render with an input and an
 * output, unless --help, --list-programs or --info ask for no render at all.
 */
#include "Options.h"

#include <charconv>
#include <cstdlib>

namespace render
{

const char* const kUsage =
    "usage: orvo-render [options] (--demo | FILE.mid) -o OUT.wav\n"
    "       orvo-render [--plugin MODULE] --list-programs | --info\n"
    "Plays a Standard MIDI File (every track and channel) or the built-in demo through a VST 2.4\n"
    "instrument and writes a stereo WAV file.\n"
    "  --plugin MODULE   the instrument module (default: Orvo.so beside orvo-render)\n"
    "  --program N       start with program N\n"
    "  --syx FILE        send the SysEx messages of FILE before playing (may be repeated)\n"
    "  --scl FILE        play in the Scala scale of FILE (sent as a tuning dump before playing)\n"
    "  --kbm FILE        map the scale onto the keys with the Scala keyboard mapping of FILE\n"
    "  --rate HZ         sample rate, 8000-384000 (default 44100)\n"
    "  --block N         block size in frames, 1-16384 (default 512)\n"
    "  --tail SEC        seconds rendered after the last event, 0-600 (default 2)\n"
    "  --sysex-out FILE  write the SysEx messages the instrument sends to FILE\n"
    "  --format F        16, 24 or float (default 16)\n"
    "  --quiet           print nothing but errors\n"
    "  --verbose         also show the plug-in's own log lines\n"
    "  --demo            play the built-in demo instead of a MIDI file\n"
    "  -o OUT.wav        the WAV file to write\n"
    "  --list-programs   print the instrument's programs\n"
    "  --info            print the instrument's identity, programs and parameters\n";

namespace
{
bool parseNumber(double& out, const std::string& text)
{
    // strtod consumes nothing from an empty string, so end would equal the string's end and the
    // check below would pass; this guard rejects the empty string first.
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "44100" passes, while "44.1k" stops at 'k' and fails.
    return end == text.c_str() + text.size();
}

bool parseInteger(int& out, const std::string& text)
{
    const char* end = text.data() + text.size();
    // from_chars takes no leading spaces or '+', accepts a '-' sign, reports a value beyond int as
    // an error, and writes out only on success.
    const auto [rest, error] = std::from_chars(text.data(), end, out);
    return !text.empty() && error == std::errc() && rest == end;
}
} // namespace

bool parseOptions(Options& out, const std::vector<std::string>& arguments, std::string& error)
{
    // Reset first, so the defaults hold for every option not given and nothing from an earlier
    // call survives.
    out = Options();
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // The value is always the next word, even one that starts with '-': "-o --demo" names the
        // output file "--demo".
        const bool takesValue = argument == "--plugin" || argument == "--program" || argument == "--syx" ||
                                argument == "--scl" || argument == "--kbm" || argument == "--rate" ||
                                argument == "--block" || argument == "--tail" || argument == "--sysex-out" ||
                                argument == "--format" || argument == "-o";
        std::string value;
        if (takesValue)
        {
            if (i + 1 >= arguments.size())
            {
                error = argument + " needs a value";
                return false;
            }
            value = arguments[++i];
        }
        double number = 0;
        // A repeated option keeps its last value, except --syx, whose files are collected in
        // order.
        if (argument == "--plugin")
            out.pluginPath = value;
        else if (argument == "--program")
        {
            // parseInteger writes straight into out.program; a negative number parses but is
            // refused here.
            if (!parseInteger(out.program, value) || out.program < 0)
            {
                error = "--program needs a program number of 0 or more, not '" + value + "'";
                return false;
            }
        }
        else if (argument == "--syx")
            out.syxFiles.push_back(value);
        else if (argument == "--scl")
            out.sclPath = value;
        else if (argument == "--kbm")
            out.kbmPath = value;
        else if (argument == "--rate")
        {
            if (!parseNumber(number, value) || number < 8000 || number > 384000)
            {
                error = "--rate needs a sample rate from 8000 to 384000 Hz, not '" + value + "'";
                return false;
            }
            out.sampleRate = number;
        }
        else if (argument == "--block")
        {
            if (!parseInteger(out.blockSize, value) || out.blockSize < 1 || out.blockSize > 16384)
            {
                error = "--block needs a block size from 1 to 16384 frames, not '" + value + "'";
                return false;
            }
        }
        else if (argument == "--tail")
        {
            if (!parseNumber(number, value) || number < 0 || number > 600)
            {
                error = "--tail needs a number of seconds from 0 to 600, not '" + value + "'";
                return false;
            }
            out.tailSeconds = number;
        }
        else if (argument == "--sysex-out")
            out.sysexOutPath = value;
        else if (argument == "--format")
        {
            if (value == "16")
                out.format = SampleFormat::Pcm16;
            else if (value == "24")
                out.format = SampleFormat::Pcm24;
            else if (value == "float")
                out.format = SampleFormat::Float;
            else
            {
                error = "--format needs 16, 24 or float, not '" + value + "'";
                return false;
            }
        }
        else if (argument == "-o")
            out.outputPath = value;
        else if (argument == "--quiet")
            out.quiet = true;
        else if (argument == "--verbose")
            out.verbose = true;
        else if (argument == "--demo")
            out.demo = true;
        else if (argument == "--list-programs")
            out.listPrograms = true;
        else if (argument == "--info")
            out.info = true;
        else if (argument == "--help" || argument == "-h")
            out.help = true;
        else if (!argument.empty() && argument[0] == '-')
        {
            // Any other word that begins with '-', a lone "-" included, is an option this parser
            // does not know.
            error = "unknown option " + argument;
            return false;
        }
        else if (out.midiPath.empty())
            out.midiPath = argument;
        else
        {
            // A bare word is the MIDI file; a second bare word is refused rather than replacing
            // the first.
            error = "more than one MIDI file given: " + out.midiPath + " and " + argument;
            return false;
        }
    }
    // These modes render nothing, so the input and output checks below do not apply to them;
    // --help is honoured even alongside a conflicting --demo and MIDI file.
    if (out.help || out.listPrograms || out.info)
        return true;
    if (out.demo && !out.midiPath.empty())
    {
        error = "give either --demo or a MIDI file, not both";
        return false;
    }
    if (!out.demo && out.midiPath.empty())
    {
        error = "nothing to play: give a MIDI file or --demo";
        return false;
    }
    // The output is checked last, so when both input and output are missing, the message about the
    // input is the one reported.
    if (out.outputPath.empty())
    {
        error = "no output file: give -o OUT.wav";
        return false;
    }
    return true;
}

} // namespace render
