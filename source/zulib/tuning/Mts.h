#pragma once
// The MIDI Tuning Standard's System Exclusive messages (universal sub-ID 08): the bulk tuning dump
// and its request (with and without a tuning bank), the single-note tuning change (real-time, and
// the non-real-time form with a bank) and the scale/octave tuning in its one- and two-byte forms.
// The instrument keeps one tuning, so every tuning program and bank a message names is that one.

#include "zulib/tuning/Tuning.h"

#include <cstddef>
#include <cstdint>

namespace zulib::mts
{

constexpr uint8_t kAllDevices = 0x7F;
constexpr size_t kBulkDumpSize = 408; // F0 7E dd 08 01 tt, name, 128 x 3, checksum, F7

// What a message asked for, once applied.
struct Result
{
    bool tuningMessage = false; // a tuning message addressed to this device
    bool changed = false;       // the tuning now differs from before
    bool realTime = false;      // sounding notes follow the change
    bool dumpRequested = false; // answer with a bulk dump of `program`
    bool bankRequested = false; // the request named a bank: answer with the banked dump
    uint8_t bank = 0;
    uint8_t program = 0;
};

// True for any message of the tuning standard, whichever device it is for.
bool isTuningMessage(const uint8_t* message, size_t size);

// Reads one whole F0..F7 message. Messages for another device number (127 is every device), for
// MIDI channels the instrument does not listen to, or that break the format (a wrong checksum
// included) leave the tuning alone; the reason is logged.
Result apply(const uint8_t* message, size_t size, uint8_t deviceNumber, int channel, bool omni,
             Tuning& tuning);

// Writes a bulk tuning dump of the tuning into out (kBulkDumpSize bytes); with a bank it is the
// banked form (one byte longer). Unmapped keys carry the "no change" code. Returns the size.
size_t writeBulkDump(const Tuning& tuning, uint8_t deviceNumber, uint8_t program, uint8_t* out);
size_t writeBankDump(const Tuning& tuning, uint8_t deviceNumber, uint8_t bank, uint8_t program, uint8_t* out);

// The three data bytes of a pitch (semitone, then the fraction in 1/16384 steps, high 7 bits
// first) and back; the code 7F 7F 7F means "no change" and gives a negative pitch.
void encodePitch(double pitch, uint8_t* out);
double decodePitch(const uint8_t* data);

// Reads a stored tuning dump (plain or banked) into tuning: the keys start unmapped, so a key the
// dump leaves unchanged stays unmapped. False when the message is not a well-formed dump.
bool readStoredDump(const uint8_t* message, size_t size, Tuning& tuning);

} // namespace zulib::mts
