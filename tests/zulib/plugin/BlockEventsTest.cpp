/*
 * Tests orderBlockEvents, which puts every event's sample offset inside a block of the given
 * frames and sorts the list by offset, keeping arrival order among equal offsets. Each case builds
 * note-on events numbered by data1 in arrival order, so after ordering the test checks both where
 * each event landed and which event it is. The second test checks that order is kept over a long
 * reversed list and that a SysEx payload moves with its event.
 */
#include "zulib/plugin/BlockEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using zulib::MidiEvent;

// frames is the block length; expectedOrder lists the data1 arrival numbers in the order the
// events should end up.
struct Case
{
    const char* name;
    int frames;
    std::vector<int32_t> offsets; // in arrival order; data1 numbers the events 0, 1, ...
    std::vector<int32_t> expectedOffsets;
    std::vector<uint8_t> expectedOrder;
};

// data1 holds the arrival index modulo 256, the field being a uint8_t.
std::vector<MidiEvent> events(const std::vector<int32_t>& offsets)
{
    std::vector<MidiEvent> result;
    for (size_t i = 0; i < offsets.size(); ++i)
    {
        MidiEvent event;
        event.status = 0x90;
        event.data1 = static_cast<uint8_t>(i);
        event.sampleOffset = offsets[i];
        result.push_back(event);
    }
    return result;
}

TEST(BlockEvents, EveryEventLandsInsideItsBlockInOffsetOrder)
{
    // Example for "beyond the block": in a 64-frame block, offsets 64 and 1000 both become 63.
    // They follow offset 10 and keep their arrival order 0, 1.
    const std::vector<Case> cases{
        {"in order stays", 64, {0, 3, 3, 63}, {0, 3, 3, 63}, {0, 1, 2, 3}},
        {"out of order is sorted", 64, {10, 3, 7}, {3, 7, 10}, {1, 2, 0}},
        {"equal offsets keep arrival order", 64, {5, 2, 5, 2}, {2, 2, 5, 5}, {1, 3, 0, 2}},
        {"beyond the block goes to its last frame", 64, {64, 1000, 10}, {10, 63, 63}, {2, 0, 1}},
        {"negative goes to the first frame", 64, {4, -3}, {0, 4}, {1, 0}},
        {"one-frame block", 1, {0, 5, -1}, {0, 0, 0}, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<MidiEvent> list = events(c.offsets);
        zulib::orderBlockEvents(list, c.frames);
        ASSERT_EQ(list.size(), c.expectedOffsets.size());
        for (size_t i = 0; i < list.size(); ++i)
        {
            EXPECT_EQ(list[i].sampleOffset, c.expectedOffsets[i]) << i;
            EXPECT_EQ(list[i].data1, c.expectedOrder[i]) << i;
        }
    }
}

TEST(BlockEvents, LongReversedListsAreSortedStably)
{
    std::vector<int32_t> offsets;
    for (int i = 0; i < 300; ++i)
        offsets.push_back(299 - i / 2 * 2); // pairs of equal offsets, descending
    std::vector<MidiEvent> list = events(offsets);
    list[298].sysex = {0xF0, 0x40, 0x00, 0x60, 0xF7}; // offset 1, first of its pair
    // With 512 frames no offset from 1 to 299 is moved, so only the sort is tested.
    zulib::orderBlockEvents(list, 512);
    for (size_t i = 1; i < list.size(); ++i)
    {
        ASSERT_LE(list[i - 1].sampleOffset, list[i].sampleOffset);
        // Equal offsets come only in pairs i = 2k and 2k+1. Their data1 values 2k and 2k+1 never
        // straddle a wrap at 256, so ascending data1 means arrival order.
        if (list[i - 1].sampleOffset == list[i].sampleOffset)
        {
            ASSERT_LT(list[i - 1].data1, list[i].data1);
        }
    }
    EXPECT_EQ(list.front().sysex.size(), 5u); // moved whole, payload included
}

} // namespace
