/*
 * Turns the argument list into Options, starting from the defaults, and stops at the first problem
 * with a message in error. Options without a value set a flag, those with one take the next
 * argument, and the exclusion of --no-audio with --headless is checked only after every argument
 * is read, so the order of options does not matter for it.
 */
#include "Options.h"

#include <cerrno>
#include <cstdlib>

namespace orvo
{

const char* const kUsage =
    "Usage: orvo [options]\n"
    "Plays the Orvo instrument with its editor in a window, from MIDI and the computer keyboard.\n"
    "\n"
    "  --list-devices       list the audio devices and MIDI ports, then quit\n"
    "  --audio DEVICE       the audio output: a number or part of a name from --list-devices,\n"
    "                       optionally after the system (jack:, alsa:, pulse:); default: the\n"
    "                       default output of JACK when it runs, else of ALSA\n"
    "  --midi PORT          connect this MIDI input (number or part of its name; repeatable);\n"
    "                       default: every input port; \"none\": only orvo's own input port\n"
    "  --rate HZ            the sample rate (default: the device's)\n"
    "  --buffer FRAMES      frames per audio block (default 256)\n"
    "  --no-audio           only the window, no audio or MIDI\n"
    "  --headless           audio and MIDI without a window\n"
    "  --state FILE         keep the state in this file (for a second orvo beside the first)\n"
    "  --plugin PATH        the instrument module (default: Orvo.so beside orvo)\n"
    "  --scl FILE           play in the Scala scale of FILE (kept with the state)\n"
    "  --kbm FILE           map the scale onto the keys with the Scala keyboard mapping of FILE\n"
    "  --verbose            show the instrument's log lines\n"
    "  --help               this text\n"
    "\n"
    "Computer keyboard (while the window has the focus and no text is edited): Z S X D C V G B H\n"
    "N J M and Q 2 W 3 E R 5 T 6 Y 7 U play notes, the left and right arrows change the octave.\n"
    "The state is kept in $XDG_CONFIG_HOME/orvo/state.bin (else ~/.config/orvo/state.bin); one\n"
    "orvo at a time uses a state file, a second one on the same file refuses to start.\n";

namespace
{
// Only plain decimal digits are accepted: "+48000", "1e5" and "" are refused. At most 9 digits
// keeps the value below 1,000,000,000, so strtoul cannot overflow and the range test decides;
// "044100" is read as 44100.
bool parseCount(const std::string& text, unsigned low, unsigned high, unsigned& out)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value < low || value > high)
        return false;
    out = static_cast<unsigned>(value);
    return true;
}
} // namespace

bool parseOptions(Options& out, const std::vector<std::string>& arguments, std::string& error)
{
    // Reset first, so nothing from a previous parse survives.
    out = Options();
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // Takes the next argument whatever it looks like, so "--audio --rate" makes "--rate" the
        // device; advancing i keeps the value from being read as an option.
        auto value = [&](std::string& into)
        {
            if (i + 1 >= arguments.size())
            {
                error = argument + " needs a value";
                return false;
            }
            into = arguments[++i];
            return true;
        };
        std::string text;
        // Flags may repeat harmlessly, and a later value replaces an earlier one for every option
        // but --midi, which collects them.
        if (argument == "--help" || argument == "-h")
            out.help = true;
        else if (argument == "--list-devices")
            out.listDevices = true;
        else if (argument == "--no-audio")
            out.noAudio = true;
        else if (argument == "--headless")
            out.headless = true;
        else if (argument == "--verbose")
            out.verbose = true;
        else if (argument == "--audio")
        {
            if (!value(out.audioDevice))
                return false;
        }
        else if (argument == "--state")
        {
            if (!value(out.statePath))
                return false;
            // Only --state refuses an empty value; for the other paths an empty value leaves the
            // default described in Options.
            if (out.statePath.empty())
            {
                error = "--state needs a file name";
                return false;
            }
        }
        else if (argument == "--plugin")
        {
            if (!value(out.pluginPath))
                return false;
        }
        else if (argument == "--scl")
        {
            if (!value(out.sclPath))
                return false;
        }
        else if (argument == "--kbm")
        {
            if (!value(out.kbmPath))
                return false;
        }
        else if (argument == "--midi")
        {
            if (!value(text))
                return false;
            out.midiPorts.push_back(text);
        }
        else if (argument == "--rate")
        {
            if (!value(text))
                return false;
            // 8000 to 384000 Hz; 0, the device's own rate, stays only when --rate is not given.
            if (!parseCount(text, 8000, 384000, out.sampleRate))
            {
                error = "--rate needs a sample rate from 8000 to 384000 Hz, not \"" + text + "\"";
                return false;
            }
        }
        else if (argument == "--buffer")
        {
            if (!value(text))
                return false;
            if (!parseCount(text, 16, 8192, out.bufferFrames))
            {
                error = "--buffer needs a frame count from 16 to 8192, not \"" + text + "\"";
                return false;
            }
        }
        else
        {
            error = "unknown option \"" + argument + "\" (see --help)";
            return false;
        }
    }
    // Checked after the loop, so "--headless --no-audio" fails just like the other order.
    if (out.noAudio && out.headless)
    {
        error = "--no-audio and --headless together leave nothing to do";
        return false;
    }
    return true;
}

} // namespace orvo
