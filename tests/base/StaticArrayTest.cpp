/*
 * Checks that StaticArray stores and iterates its values and that indexing at its capacity fails
 * its bounds assertion.
 */
#include "base/staticarray.h"

#include <gtest/gtest.h>

TEST(StaticArray, HoldsValuesAndIterates)
{
    base::StaticArray<int, 4> values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int>(i * 10);
    int sum = 0;
    for (int v : values)
        sum += v;
    // 0 + 10 + 20 + 30.
    EXPECT_EQ(sum, 60);
}

TEST(StaticArrayDeathTest, IndexAtCapacityAsserts)
{
    base::StaticArray<int, 4> values;
    EXPECT_DEATH(values[4] = 1, "_i < C && \"index out of bounds!\"");
}
