/*
 * Checks the MIDI Tuning Standard support in mts by building system-exclusive messages by hand,
 * passing them to mts::apply through applyTo, and then inspecting the returned Result flags and
 * the Tuning's pitches and name. withChecksum and quarterUpDump make one bulk dump whose checksum
 * can be computed three ways, so one message covers each form. Other tests cover the pitch code
 * round trip, damaged or foreign messages that must leave the tuning alone, single-note,
 * scale/octave and request messages, and dumps written by writeBulkDump and writeBankDump that are
 * read back.
 */
#include "zulib/tuning/Mts.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace zulib;

namespace
{

// The checksum over the message, with or without the device number, with or without the name.
std::vector<uint8_t> withChecksum(std::vector<uint8_t> message, bool includeDevice = true,
                                  bool includeName = true)
{
    // XOR of every byte after the leading F0. Index 2 is the device number and indices 6 to 21 are
    // the 16 name bytes, so skipping them gives the other two forms. Only seven bits are kept
    // because system-exclusive data bytes must stay below 0x80.
    uint8_t sum = 0;
    for (size_t i = 1; i < message.size(); ++i)
        if ((includeDevice || i != 2) && (includeName || i < 6 || i >= 22))
            sum ^= message[i];
    message.push_back(sum & 0x7F);
    message.push_back(0xF7);
    return message;
}

// A bulk dump (device 7F, program 3) of a tuning whose key k sounds at k + 0.25, key 5 unchanged.
std::vector<uint8_t> quarterUpDump(bool includeDevice = true, bool includeName = true)
{
    // Universal non-real-time (7E), device 7F, tuning sub-IDs 08 01, then program 3. The name
    // starts at index 6.
    std::vector<uint8_t> message = {0xF0, 0x7E, 0x7F, 0x08, 0x01, 0x03};
    const char name[] = "Quarter up      ";
    message.insert(message.end(), name, name + 16);
    for (int key = 0; key < 128; ++key)
    {
        // Each key takes three bytes: the semitone, then a 14-bit fraction in units of 1/16384.
        // For example, 0x20 << 7 = 4096 gives 0.25. Three 7F bytes mean no change, so key 5 keeps
        // its 5.0.
        if (key == 5)
            message.insert(message.end(), {0x7F, 0x7F, 0x7F});
        else
            message.insert(message.end(), {static_cast<uint8_t>(key), 0x20, 0x00}); // 4096 / 16384
    }
    return withChecksum(message, includeDevice, includeName);
}

mts::Result applyTo(Tuning& tuning, const std::vector<uint8_t>& message, uint8_t device = 0, int channel = 0,
                    bool omni = true)
{
    return mts::apply(message.data(), message.size(), device, channel, omni, tuning);
}

} // namespace

TEST(MtsTest, PitchCodesRoundTripAtTheirResolution)
{
    const double pitches[] = {0.0, 60.0, 61.5, 69.0 + 1.0 / 16384, Tuning::kHighestPitch};
    for (double pitch : pitches)
    {
        uint8_t data[3];
        mts::encodePitch(pitch, data);
        EXPECT_EQ(mts::decodePitch(data), pitch);
    }
    uint8_t data[3];
    // 61.5 encodes as semitone 61 with fraction 8192 = 0x40 << 7, which is sent as 0x40 then 0x00.
    mts::encodePitch(61.5, data);
    EXPECT_EQ(data[0], 61);
    EXPECT_EQ(data[1], 0x40);
    EXPECT_EQ(data[2], 0x00);
    // An unmapped pitch becomes the no-change code, which decodes to a negative value.
    mts::encodePitch(Tuning::kUnmapped, data);
    EXPECT_EQ(data[0], 0x7F);
    EXPECT_LT(mts::decodePitch(data), 0.0);
}

TEST(MtsTest, BulkDumpSetsEveryKeyButTheUnchangedOnesAndTheName)
{
    // The checksum forms senders use: everything, all but the device, all but device and name.
    for (const auto& [includeDevice, includeName] : {std::pair{true, true}, {false, true}, {false, false}})
    {
        Tuning tuning = Tuning::equalTemperament();
        const mts::Result result = applyTo(tuning, quarterUpDump(includeDevice, includeName));
        EXPECT_TRUE(result.tuningMessage);
        EXPECT_TRUE(result.changed);
        EXPECT_FALSE(result.realTime);
        EXPECT_EQ(tuning.pitches[60], 60.25);
        EXPECT_EQ(tuning.pitches[5], 5.0);
        EXPECT_EQ(tuning.nameText(), "Quarter up");
    }
}

TEST(MtsTest, BrokenOrForeignMessagesLeaveTheTuningAlone)
{
    testsupport::LogCapture log;
    std::vector<uint8_t> badChecksum = quarterUpDump();
    badChecksum[badChecksum.size() - 2] ^= 0x01;
    std::vector<uint8_t> shortDump = quarterUpDump();
    // Removes three bytes from the key data, so the dump is one key entry short.
    shortDump.erase(shortDump.begin() + 30, shortDump.begin() + 33);
    std::vector<uint8_t> otherDevice = quarterUpDump(false); // its checksum holds for any device
    // The receiving device is 0x00, which 0x05 does not match, while the 7F used by the other
    // dumps is accepted for it.
    otherDevice[2] = 0x05;
    std::vector<uint8_t> statusInside = quarterUpDump();
    // 0x90 has its top bit set: it is a status byte, which may not appear inside system-exclusive
    // data.
    statusInside[40] = 0x90;
    // A real-time single-note change that announces two entries but holds only one; even the
    // complete first entry is not applied.
    const std::vector<uint8_t> truncatedNote = {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x02, 60, 61, 0, 0, 0xF7};
    for (const auto& message : {badChecksum, shortDump, otherDevice, statusInside, truncatedNote})
    {
        Tuning tuning = Tuning::equalTemperament();
        const mts::Result result = applyTo(tuning, message, 0x00);
        EXPECT_FALSE(result.changed);
        EXPECT_TRUE(tuning.isEqualTemperament());
    }
    Tuning tuning = Tuning::equalTemperament();
    EXPECT_TRUE(applyTo(tuning, otherDevice, 0x05).changed); // its own device number
}

TEST(MtsTest, SingleNoteChangesRealTimeAndNonRealTime)
{
    Tuning tuning = Tuning::equalTemperament();
    // Real-time: keys 60 and 64 retuned, key 67 "no change".
    const std::vector<uint8_t> realTime = {0xF0, 0x7F, 0x00, 0x08, 0x02, 0x00, 0x03, 60,   60,   0x40,
                                           0x00, 64,   63,   0x7F, 0x7F, 67,   0x7F, 0x7F, 0x7F, 0xF7};
    // Key 60 gets 60 + 8192/16384 = 60.5, and key 64 gets 63 plus the largest fraction,
    // 16383/16384. Device 00 matches the receiving device 0.
    mts::Result result = applyTo(tuning, realTime);
    EXPECT_TRUE(result.changed);
    EXPECT_TRUE(result.realTime);
    EXPECT_EQ(tuning.pitches[60], 60.5);
    EXPECT_EQ(tuning.pitches[64], 63.0 + 16383.0 / 16384.0);
    EXPECT_EQ(tuning.pitches[67], 67.0);

    // Non-real-time with a bank: applies to new notes only.
    const std::vector<uint8_t> later = {0xF0, 0x7E, 0x7F, 0x08, 0x07, 0x01, 0x00,
                                        0x01, 62,   61,   0x00, 0x00, 0xF7};
    // Sub-ID 07 carries bank 1 and program 0 before a count of one entry, which moves key 62 to
    // 61.0.
    result = applyTo(tuning, later);
    EXPECT_TRUE(result.changed);
    EXPECT_FALSE(result.realTime);
    EXPECT_EQ(tuning.pitches[62], 61.0);
}

TEST(MtsTest, ScaleOctaveOneAndTwoByteForms)
{
    // One-byte scale/octave form. The mask bytes 03 7F 7F set all 2 + 7 + 7 channel bits. Then
    // comes one byte per pitch class, where 64 is no offset and 50 is 14 cents low.
    std::vector<uint8_t> oneByte = {0xF0, 0x7E, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F};
    for (int pc = 0; pc < 12; ++pc)
        oneByte.push_back(static_cast<uint8_t>(64 + (pc == 4 ? -14 : 0))); // a third 14 cents low
    oneByte.push_back(0xF7);
    Tuning tuning = Tuning::equalTemperament();
    tuning.unmap(40);
    ASSERT_TRUE(applyTo(tuning, oneByte).changed);
    // Key 64 is pitch class 4, so it lands at 64 - 0.14 = 63.86. The earlier unmap of key 40 is
    // overridden in the same way.
    EXPECT_NEAR(tuning.pitches[64], 63.86, 1e-4);
    EXPECT_EQ(tuning.pitches[60], 60.0);
    EXPECT_NEAR(tuning.pitches[40], 39.86, 1e-4) << "the whole table follows";

    // Two-byte real-time form. The mask 00 00 01 sets only the lowest bit, which matches channel 0
    // in applyTo's zero-based channel argument.
    std::vector<uint8_t> twoBytes = {0xF0, 0x7F, 0x7F, 0x08, 0x09, 0x00, 0x00, 0x01}; // channel 1 only
    for (int pc = 0; pc < 12; ++pc)
    {
        // Each value is 14 bits centred on 8192. The offset 164 / 8192 = 0.02 semitone is the
        // expected 2.0 cents; it is sent high seven bits first, as 65 and 36.
        const int value = pc == 7 ? 8192 + 164 : 8192; // a fifth 2.0 cents high
        twoBytes.push_back(static_cast<uint8_t>(value >> 7));
        twoBytes.push_back(static_cast<uint8_t>(value & 0x7F));
    }
    twoBytes.push_back(0xF7);
    Tuning onChannel = Tuning::equalTemperament();
    const mts::Result result = applyTo(onChannel, twoBytes, 0, 0, false);
    EXPECT_TRUE(result.realTime);
    EXPECT_NEAR(onChannel.pitches[67], 67.0 + 164.0 / 8192.0, 1e-4);
    Tuning otherChannel = Tuning::equalTemperament();
    // With omni off, channel 3 is outside the mask, so nothing changes.
    EXPECT_FALSE(applyTo(otherChannel, twoBytes, 0, 3, false).changed);
}

TEST(MtsTest, DumpRequestsAndWrittenDumpsReadBack)
{
    Tuning tuning = Tuning::equalTemperament();
    // Sub-ID 00 asks for the bulk dump of program 5. Sub-ID 03 adds a bank, here 2, before the
    // program.
    const std::vector<uint8_t> request = {0xF0, 0x7E, 0x7F, 0x08, 0x00, 0x05, 0xF7};
    mts::Result result = applyTo(tuning, request);
    EXPECT_TRUE(result.dumpRequested);
    EXPECT_FALSE(result.bankRequested);
    EXPECT_EQ(result.program, 5);
    const std::vector<uint8_t> bankRequest = {0xF0, 0x7E, 0x7F, 0x08, 0x03, 0x02, 0x05, 0xF7};
    result = applyTo(tuning, bankRequest);
    EXPECT_TRUE(result.bankRequested);
    EXPECT_EQ(result.bank, 2);

    Tuning source = Tuning::equalTemperament();
    source.setPitch(60, 60.123);
    source.unmap(61);
    source.setName("Written");
    // One byte larger than a bulk dump because the bank dump written below is one byte longer, as
    // its return value shows.
    uint8_t dump[mts::kBulkDumpSize + 1];
    ASSERT_EQ(mts::writeBulkDump(source, 0x7F, 5, dump), mts::kBulkDumpSize);
    Tuning read;
    ASSERT_TRUE(mts::readStoredDump(dump, mts::kBulkDumpSize, read));
    EXPECT_EQ(read, source);
    ASSERT_EQ(mts::writeBankDump(source, 0x00, 2, 5, dump), mts::kBulkDumpSize + 1);
    Tuning applied = Tuning::equalTemperament();
    EXPECT_TRUE(mts::apply(dump, mts::kBulkDumpSize + 1, 0, 0, true, applied).changed);
    EXPECT_EQ(applied.pitches[60], source.pitches[60]);
    EXPECT_EQ(applied.pitches[61], 61.0); // "no change" on top of a live tuning
}
