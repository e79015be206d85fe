/*
 * Loads MIDI input for the renderer: readBytes pulls a whole file into memory, and readMidiFile
 * checks its header and hands the bytes to libsmf. It then turns each channel message or complete
 * SysEx into a TimedEvent at its output frame and sorts the result. splitSysex cuts raw bytes into
 * F0..F7 messages, and readSyxFile applies it to a .syx file. Every reader returns false and
 * reports the failure through its error argument.
 */
#include "MidiFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <smf.h>

namespace render
{
namespace
{
// libsmf reports every problem of a file through GLib's log; orvo-render gives its own message.
void ignoreLibraryLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

bool readBytes(std::vector<uint8_t>& out, const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // Reads to end of file in binary mode; an empty file yields an empty vector and still
    // succeeds, so callers judge the contents themselves.
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}
} // namespace

bool readMidiFile(Timeline& out, const std::string& path, double sampleRate, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!readBytes(bytes, path, error))
        return false;
    // 14 bytes is the size of the MThd chunk: 4 bytes of tag, 4 of length and 6 of header data.
    // Shorter files, or files with another tag, are refused before libsmf sees them.
    if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0)
    {
        error = path + " is not a Standard MIDI File";
        return false;
    }
    // The default GLib handler is swapped only around the load and then restored, so libsmf's
    // messages are silenced while anything logged later goes through as before.
    const GLogFunc previous = g_log_set_default_handler(ignoreLibraryLog, nullptr);
    smf_t* smf = smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size()));
    g_log_set_default_handler(previous, nullptr);
    if (!smf)
    {
        error = path + " is not a readable Standard MIDI File";
        return false;
    }
    out.clear();
    // libsmf hands out the events of all tracks merged in time order, with time_seconds already
    // reflecting tempo changes.
    while (smf_event_t* event = smf_get_next_event(smf))
    {
        if (smf_event_is_metadata(event) || event->midi_buffer_length < 1)
            continue;
        const uint8_t* data = event->midi_buffer;
        const int length = event->midi_buffer_length;
        TimedEvent timed;
        // For example, 1.5 s at 44100 Hz lands on frame 66150.
        timed.frame = std::llround(event->time_seconds * sampleRate);
        if (smf_event_is_sysex(event))
        {
            if (data[length - 1] != 0xF7)
                continue; // a message split into packets is not supported
            timed.sysex.assign(data, data + length);
        }
        else if (data[0] >= 0x80 && data[0] < 0xF0)
        {
            // Only channel messages with status 0x80..0xEF reach this branch; a two-byte message
            // such as a program change leaves data2 at 0.
            timed.status = data[0];
            timed.data1 = length > 1 ? data[1] : 0;
            timed.data2 = length > 2 ? data[2] : 0;
        }
        else
            continue;
        out.push_back(std::move(timed));
    }
    smf_delete(smf);
    // The sort is stable, so events on the same frame keep the order libsmf gave them.
    sortTimeline(out);
    return true;
}

std::vector<std::vector<uint8_t>> splitSysex(const std::vector<uint8_t>& bytes)
{
    std::vector<std::vector<uint8_t>> messages;
    // start equal to bytes.size() means no message is open. A new F0 restarts the message, so in
    // F0 01 F0 02 F7 only F0 02 F7 is kept. An F7 with no open message is ignored, and an
    // unfinished message at the end is dropped.
    size_t start = bytes.size();
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == 0xF0)
            start = i;
        else if (bytes[i] == 0xF7 && start < i)
        {
            messages.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            start = bytes.size();
        }
    }
    return messages;
}

bool readSyxFile(std::vector<std::vector<uint8_t>>& out, const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!readBytes(bytes, path, error))
        return false;
    out = splitSysex(bytes);
    if (out.empty())
    {
        error = path + " holds no complete SysEx message";
        return false;
    }
    return true;
}

} // namespace render
