#pragma once
// Reads a Standard MIDI File with libsmf into a timeline: every track and channel, tempo
// changes applied, each event placed at the output frame of its time.

#include "Timeline.h"

#include <string>

namespace render
{

// False and a message in error for a missing or unreadable file or one that is not a Standard
// MIDI File. Meta events and system messages other than SysEx are left out.
bool readMidiFile(Timeline& out, const std::string& path, double sampleRate, std::string& error);

// Splits raw bytes (a .syx file) into its F0..F7 messages; bytes outside a message are skipped.
std::vector<std::vector<uint8_t>> splitSysex(const std::vector<uint8_t>& bytes);

// Reads a .syx file into its messages. False and a message in error when it cannot be read or
// holds no complete message.
bool readSyxFile(std::vector<std::vector<uint8_t>>& out, const std::string& path, std::string& error);

} // namespace render
