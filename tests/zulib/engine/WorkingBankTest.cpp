// The working bank's change marks: a copy kept outside the engine follows the bank by copying only
// the singles marked since it last did, and a restore leaves marked only what the copy cannot
// have taken from the restored state.

#include "zulib/engine/WorkingBank.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{

using zulib::Single;
using zulib::WorkingBank;

Single named(const std::string& name)
{
    Single single;
    name.copy(single.name, zulib::SingleNameLength);
    return single;
}

std::vector<Single> namedBank(const char* prefix, size_t size)
{
    std::vector<Single> singles;
    for (size_t i = 0; i < size; ++i)
    {
        singles.push_back(named(prefix + std::to_string(i)));
    }
    return singles;
}

TEST(WorkingBank, ACopyTakesExactlyTheSinglesEditedSinceItLastDid)
{
    WorkingBank bank(namedBank("old", 12));
    std::vector<Single> copy = bank.singles();
    EXPECT_FALSE(bank.changed());

    bank.edit(5).volume = 17;
    bank.edit(5).polyMode = 2; // a second edit of one single marks it once
    bank.edit(11) = named("eleven");
    EXPECT_TRUE(bank.changed());

    // A position left alone is not copied again: what the copy holds there stays.
    copy[6] = named("kept");
    bank.takeChanges(copy);
    EXPECT_FALSE(bank.changed());
    EXPECT_EQ(copy[5], bank[5]);
    EXPECT_EQ(copy[5].volume, 17);
    EXPECT_EQ(copy[11], named("eleven"));
    EXPECT_EQ(copy[6], named("kept"));

    // Taking again with nothing marked copies nothing.
    copy[5] = named("stale");
    bank.takeChanges(copy);
    EXPECT_EQ(copy[5], named("stale"));
}

TEST(WorkingBank, RestorePutsTheGroupsReadInPlaceAndKeepsTheOthersWithTheirMarks)
{
    // Three groups of four; the state read the first and the last.
    WorkingBank bank(namedBank("old", 12));
    std::vector<Single> copy = bank.singles();
    bank.edit(1) = named("edited1"); // in a group read: the state's single replaces it
    bank.edit(6) = named("edited6"); // in the kept group: the copy still needs it
    std::vector<Single> state = namedBank("new", 12);
    const std::array<bool, 3> groupRead{true, false, true};

    bank.restore(state, groupRead, 4);
    for (uint32_t i = 0; i < 12; ++i)
    {
        const bool read = i < 4 || i >= 8;
        EXPECT_EQ(bank[i],
                  read ? namedBank("new", 12)[i] : (i == 6 ? named("edited6") : namedBank("old", 12)[i]))
            << i;
    }
    // The old bank leaves in the state.
    EXPECT_EQ(state[1], named("edited1"));
    EXPECT_EQ(state[0], namedBank("old", 12)[0]);

    // Only the kept group's edit is still marked.
    EXPECT_TRUE(bank.changed());
    bank.takeChanges(copy);
    EXPECT_EQ(copy[6], named("edited6"));
    EXPECT_EQ(copy[1], namedBank("old", 12)[1]);
    EXPECT_FALSE(bank.changed());
}

TEST(WorkingBank, RestoreGivesTheBankTheSizeOfItsGroups)
{
    // A bank of two groups restored as three: the third, not read, starts empty; and back.
    WorkingBank bank(namedBank("old", 8));
    std::vector<Single> state = namedBank("new", 12);
    bank.restore(state, std::array<bool, 3>{true, false, false}, 4);
    ASSERT_EQ(bank.size(), 12u);
    EXPECT_EQ(bank[0], namedBank("new", 12)[0]);
    EXPECT_EQ(bank[5], namedBank("old", 8)[5]);
    EXPECT_EQ(bank[9], Single{});
    EXPECT_FALSE(bank.changed());

    bank.edit(10) = named("ten");
    std::vector<Single> shorter = namedBank("short", 4);
    bank.restore(shorter, std::array<bool, 1>{true}, 4);
    ASSERT_EQ(bank.size(), 4u);
    EXPECT_EQ(bank[3], namedBank("short", 4)[3]);
    EXPECT_FALSE(bank.changed()); // the mark of a position the bank no longer has is gone
}

} // namespace
