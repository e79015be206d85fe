/*
 * Reads and writes MIDI Tuning Standard SysEx messages against a Tuning. apply checks the framing,
 * the data bytes and the device number, then dispatches on the kind byte: dump requests are
 * reported back in Result for the caller to answer, while dumps, single-note changes and
 * scale/octave changes are applied to the tuning. Whether the tuning changed is found by comparing
 * it with a copy taken beforehand. Both dump writers share one builder, and readStoredDump loads a
 * dump into a fresh tuning whose keys all start unmapped. Pitches travel as three 7-bit bytes
 * holding Tuning::kSteps steps per semitone.
 */
#include "zulib/tuning/Mts.h"

#include "base/log.h"

#include <cmath>
#include <cstring>

namespace zulib::mts
{
namespace
{

// Byte 1 holds the non-real-time or real-time universal ID, byte 3 the tuning sub-ID and byte 4
// the kind of tuning message.
constexpr uint8_t kNonRealTime = 0x7E;
constexpr uint8_t kRealTime = 0x7F;
constexpr uint8_t kTuning = 0x08;

constexpr uint8_t kDumpRequest = 0x00;
constexpr uint8_t kBulkDump = 0x01;
constexpr uint8_t kSingleNote = 0x02;
constexpr uint8_t kBankDumpRequest = 0x03;
constexpr uint8_t kBankDump = 0x04;
constexpr uint8_t kBankSingleNote = 0x07;
constexpr uint8_t kScaleOctave1 = 0x08;
constexpr uint8_t kScaleOctave2 = 0x09;

// A plain dump is laid out as F0, 7E, device, 08, 01, program, then the name, so the name starts
// at byte 6. A bank dump adds a bank byte, which moves the name to byte 7.
constexpr size_t kNameOffsetPlain = 6;
constexpr size_t kNoteDataSize = 3 * Tuning::kKeyCount;

// All three pitch bytes at 7F mean the key keeps its current pitch.
bool isNoChange(const uint8_t* data)
{
    return data[0] == 0x7F && data[1] == 0x7F && data[2] == 0x7F;
}

// True when no byte has its top bit set, that is, when no status byte sits among the data.
bool dataBytes(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (data[i] > 0x7F)
            return false;
    return true;
}

// The checksum covers every byte after F0 up to the checksum. Senders differ: some leave the
// device number out of it, some (FluidSynth's plain dumps) the name too; every form is taken.
bool checksumMatches(const uint8_t* message, size_t checksumAt, size_t nameAt)
{
    // Dropping a byte from an XOR sum is done by XOR-ing it in again. So withoutDevice is the sum
    // without byte 2, and withoutDevice ^ name is the sum without the device and the name.
    uint8_t sum = 0;
    for (size_t i = 1; i < checksumAt; ++i)
        sum ^= message[i];
    uint8_t name = 0;
    for (size_t i = nameAt; i < nameAt + Tuning::kNameLength; ++i)
        name ^= message[i];
    const uint8_t stored = message[checksumAt];
    const uint8_t withoutDevice = sum ^ message[2];
    return (sum & 0x7F) == stored || (withoutDevice & 0x7F) == stored ||
           ((withoutDevice ^ name) & 0x7F) == stored;
}

void writeName(const Tuning& tuning, uint8_t* out)
{
    // Each name character is masked to seven bits so that no status byte lands inside the dump.
    for (size_t i = 0; i < Tuning::kNameLength; ++i)
        out[i] = static_cast<uint8_t>(tuning.name[i]) & 0x7F;
}

// A negative bank selects the plain bulk form, which has no bank byte. out must hold 9 bytes plus
// the name plus three per key, or 8 plus the same when bank is negative. The checksum written here
// covers every byte after F0, device and name included.
size_t writeDump(const Tuning& tuning, uint8_t deviceNumber, int bank, uint8_t program, uint8_t* out)
{
    size_t n = 0;
    out[n++] = 0xF0;
    out[n++] = kNonRealTime;
    out[n++] = deviceNumber & 0x7F;
    out[n++] = kTuning;
    out[n++] = bank < 0 ? kBulkDump : kBankDump;
    if (bank >= 0)
        out[n++] = static_cast<uint8_t>(bank & 0x7F);
    out[n++] = program & 0x7F;
    writeName(tuning, out + n);
    n += Tuning::kNameLength;
    for (int key = 0; key < Tuning::kKeyCount; ++key, n += 3)
        encodePitch(tuning.pitches[key], out + n);
    uint8_t sum = 0;
    for (size_t i = 1; i < n; ++i)
        sum ^= out[i];
    out[n++] = sum & 0x7F;
    out[n++] = 0xF7;
    return n;
}

// The name and 128 pitches of a dump whose name starts at nameAt; false when the message has
// another length or a wrong checksum.
bool applyDump(const uint8_t* message, size_t size, size_t nameAt, Tuning& tuning)
{
    // The checksum byte is followed only by F7, hence checksumAt + 2.
    const size_t checksumAt = nameAt + Tuning::kNameLength + kNoteDataSize;
    if (size != checksumAt + 2)
    {
        LOG_LINE("Tuning dump of " << size << " bytes, expected " << checksumAt + 2);
        return false;
    }
    if (!checksumMatches(message, checksumAt, nameAt))
    {
        LOG_LINE("Tuning dump with a wrong checksum " << int{message[checksumAt]});
        return false;
    }
    std::array<char, Tuning::kNameLength> name{};
    std::memcpy(name.data(), message + nameAt, name.size());
    tuning.setName(std::string_view(name.data(), name.size()));
    const uint8_t* data = message + nameAt + Tuning::kNameLength;
    // Keys sent as no-change keep their pitch. In a tuning that starts fully unmapped, as in
    // readStoredDump, they therefore stay unmapped.
    for (int key = 0; key < Tuning::kKeyCount; ++key, data += 3)
        if (!isNoChange(data))
            tuning.setPitch(key, decodePitch(data));
    return true;
}

// Whether a channel mask (three bytes: channels 15-16, 8-14, 1-7) takes the instrument's channel.
bool channelSelected(const uint8_t* mask, int channel, bool omni)
{
    // In omni any of the 16 channel bits selects. Otherwise zero-based channel 9, for example, is
    // bit 2 of mask[1], and channel 15 is bit 1 of mask[0].
    if (omni)
        return (mask[0] & 0x03) != 0 || mask[1] != 0 || mask[2] != 0;
    if (channel >= 14)
        return (mask[0] >> (channel - 14) & 1) != 0;
    if (channel >= 7)
        return (mask[1] >> (channel - 7) & 1) != 0;
    return (mask[2] >> channel & 1) != 0;
}

// Scale/octave tuning: each pitch class is offset from equal temperament by the same cents in
// every octave; the whole table follows, so keys left unmapped play again.
void applyScaleOctave(const double (&cents)[12], Tuning& tuning)
{
    // Pitch is the key plus cents / 100. For example, key 64 is pitch class 4; with -14 cents for
    // that class it becomes 63.86.
    for (int key = 0; key < Tuning::kKeyCount; ++key)
        tuning.setPitch(key, static_cast<double>(key) + cents[key % 12] / 100.0);
}

} // namespace

void encodePitch(double pitch, uint8_t* out)
{
    // A negative pitch, which marks an unmapped key, is written as the no-change bytes.
    if (pitch < 0)
    {
        out[0] = out[1] = out[2] = 0x7F;
        return;
    }
    // The pitch is clamped and rounded to steps, then split high bits first. For example, 20000
    // steps gives the bytes 1, 28, 32.
    const double held = std::fmin(std::fmax(pitch, Tuning::kLowestPitch), Tuning::kHighestPitch);
    const long steps = std::lround(held * Tuning::kSteps);
    out[0] = static_cast<uint8_t>(steps >> 14);
    out[1] = static_cast<uint8_t>((steps >> 7) & 0x7F);
    out[2] = static_cast<uint8_t>(steps & 0x7F);
}

double decodePitch(const uint8_t* data)
{
    // This reverses encodePitch, except that the no-change bytes come back as kUnmapped.
    if (isNoChange(data))
        return Tuning::kUnmapped;
    const long steps = (long{data[0]} << 14) | (long{data[1]} << 7) | long{data[2]};
    return static_cast<double>(steps) / Tuning::kSteps;
}

bool isTuningMessage(const uint8_t* message, size_t size)
{
    // Only the header is checked. The size of at least 6 covers every byte read here and the kind
    // byte that apply reads next.
    return size >= 6 && message[0] == 0xF0 && (message[1] == kNonRealTime || message[1] == kRealTime) &&
           message[3] == kTuning;
}

Result apply(const uint8_t* message, size_t size, uint8_t deviceNumber, int channel, bool omni,
             Tuning& tuning)
{
    Result result;
    if (!isTuningMessage(message, size))
        return result;
    // The last byte must be F7, and every byte between it and F0 must be a data byte.
    if (message[size - 1] != 0xF7 || !dataBytes(message + 1, size - 2))
    {
        LOG_LINE("Tuning message without its end or with a status byte inside");
        return result;
    }
    const uint8_t device = message[2];
    // Messages for another device return tuningMessage false, as foreign messages do.
    if (device != kAllDevices && device != (deviceNumber & 0x7F))
        return result;
    result.tuningMessage = true;
    const bool realTime = message[1] == kRealTime;
    const uint8_t kind = message[4];
    const Tuning before = tuning;

    // Real-time messages are never taken as dump requests. A plain request is 7 bytes (F0, 7E,
    // device, 08, 00, program, F7), and a bank request adds a bank byte for 8.
    if (!realTime && (kind == kDumpRequest || kind == kBankDumpRequest))
    {
        const bool banked = kind == kBankDumpRequest;
        if (size != (banked ? 8u : 7u))
        {
            LOG_LINE("Tuning dump request of " << size << " bytes");
            return result;
        }
        result.dumpRequested = true;
        result.bankRequested = banked;
        result.bank = banked ? message[5] : 0;
        result.program = message[banked ? 6 : 5];
        return result;
    }
    if (!realTime && (kind == kBulkDump || kind == kBankDump))
    {
        const size_t nameAt = kind == kBankDump ? kNameOffsetPlain + 1 : kNameOffsetPlain;
        if (!applyDump(message, size, nameAt, tuning))
            return result;
    }
    else if ((realTime && kind == kSingleNote) || kind == kBankSingleNote)
    {
        // [bank] program count, then count x (key, three pitch bytes).
        const size_t countAt = kind == kBankSingleNote ? 7 : 6;
        // The message needs at least the count byte and F7 before the count can be read.
        if (size < countAt + 2)
        {
            LOG_LINE("Single-note tuning change of " << size << " bytes");
            return result;
        }
        const size_t count = message[countAt];
        // Each change takes four bytes, a key and three pitch bytes. For example, a count of 2
        // with countAt 6 needs 6 + 1 + 8 + 1 = 16 bytes. Non-bank single-note changes are taken
        // only in real-time form.
        if (size != countAt + 1 + 4 * count + 1)
        {
            LOG_LINE("Single-note tuning change of " << size << " bytes for " << count << " keys");
            return result;
        }
        const uint8_t* change = message + countAt + 1;
        for (size_t k = 0; k < count; ++k, change += 4)
            if (!isNoChange(change + 1))
                tuning.setPitch(change[0], decodePitch(change + 1));
    }
    else if (kind == kScaleOctave1 || kind == kScaleOctave2)
    {
        const bool twoBytes = kind == kScaleOctave2;
        // The message is 5 header bytes, 3 mask bytes, 12 or 24 cents bytes and F7, which makes 21
        // or 33 bytes in all.
        const size_t expected = 5 + 3 + (twoBytes ? 24 : 12) + 1;
        if (size != expected)
        {
            LOG_LINE("Scale/octave tuning of " << size << " bytes, expected " << expected);
            return result;
        }
        // An unselected channel leaves tuningMessage true but changed false.
        if (!channelSelected(message + 5, channel, omni))
            return result;
        double cents[12] = {};
        const uint8_t* data = message + 8;
        for (int c = 0; c < 12; ++c)
        {
            if (twoBytes)
            {
                // The two-byte value is centred on 8192: 0x40 0x00 gives 0 cents and 0x7F 0x7F
                // about +99.99. In the one-byte form 64 means 0, in steps of one cent.
                const int value = (data[2 * c] << 7) | data[2 * c + 1];
                cents[c] = static_cast<double>(value - 8192) * 100.0 / 8192.0;
            }
            else
                cents[c] = static_cast<double>(data[c]) - 64.0;
        }
        applyScaleOctave(cents, tuning);
    }
    else
    {
        result.tuningMessage = false; // a tuning message this instrument has no use for
        return result;
    }
    // The whole tuning is compared, so a message that repeats the current values reports no
    // change.
    result.changed = !(tuning == before);
    result.realTime = realTime;
    return result;
}

size_t writeBulkDump(const Tuning& tuning, uint8_t deviceNumber, uint8_t program, uint8_t* out)
{
    return writeDump(tuning, deviceNumber, -1, program, out);
}

size_t writeBankDump(const Tuning& tuning, uint8_t deviceNumber, uint8_t bank, uint8_t program, uint8_t* out)
{
    return writeDump(tuning, deviceNumber, bank, program, out);
}

// Only well-formed non-real-time plain or bank dumps are read. The dump is applied to a fresh,
// fully unmapped tuning, and tuning is replaced only when the whole dump was accepted.
bool readStoredDump(const uint8_t* message, size_t size, Tuning& tuning)
{
    if (!isTuningMessage(message, size) || message[1] != kNonRealTime ||
        (message[4] != kBulkDump && message[4] != kBankDump) || message[size - 1] != 0xF7 ||
        !dataBytes(message + 1, size - 2))
        return false;
    Tuning stored;
    for (int key = 0; key < Tuning::kKeyCount; ++key)
        stored.unmap(key);
    if (!applyDump(message, size, message[4] == kBankDump ? kNameOffsetPlain + 1 : kNameOffsetPlain, stored))
        return false;
    tuning = stored;
    return true;
}

} // namespace zulib::mts
