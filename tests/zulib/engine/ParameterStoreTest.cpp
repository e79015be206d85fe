// Parameter ramps: length, linearity, exact landing, restarts and removal from the ring.

#include "zulib/engine/ParameterStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zulib;

namespace
{

// Collects the ids the last advance reported as changed and sorts them, so comparisons do not
// depend on the order the store lists them in.
std::vector<int> changedIds(const ParameterStore& store)
{
    std::vector<int> ids;
    for (int k = 0; k < store.changedCount(); ++k)
        ids.push_back(store.changedId(k));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A store whose ids all sit at 0 with no ramp pending.
void settleAtZero(ParameterStore& store)
{
    // Every id jumps to 0 without smoothing. The first advance applies the jumps and the second
    // has nothing left to report, so each test starts with no pending ramp and an empty changed
    // list.
    for (int id = 0; id < kParameterCount; ++id)
        store.setTarget(id, 0.0f, false);
    store.advance();
    store.advance();
    ASSERT_EQ(store.pendingCount(), 0);
    ASSERT_EQ(store.changedCount(), 0);
}

} // namespace

TEST(ParameterStore, SmoothChangeMovesLinearlyOverExactly5000Samples)
{
    ParameterStore store;
    settleAtZero(store);
    store.setTarget(19, 1.0f, true);
    // Only 4999 advances run here, and each one must stay below the target. After sample i the
    // value is i × 0.0002, which is 1/5000 per sample; for example, 0.5 at i = 2500. Id 19 is the
    // only id reported as changed.
    for (int i = 1; i < ParameterStore::kSmoothingSamples; ++i)
    {
        store.advance();
        ASSERT_LT(store.currentValue(19), 1.0f) << "sample " << i;
        ASSERT_NEAR(store.currentValue(19), static_cast<float>(i) * 0.0002f, 1e-4f);
        ASSERT_EQ(changedIds(store), std::vector<int>{19});
    }
    // The 5000th advance must land on exactly 1.0, not merely near it, and must drop the ramp from
    // the pending set. The advance after that reports nothing.
    store.advance();
    EXPECT_EQ(store.currentValue(19), 1.0f);
    EXPECT_EQ(store.pendingCount(), 0);
    store.advance();
    EXPECT_EQ(store.changedCount(), 0);
}

TEST(ParameterStore, ChangeDuringARampRestartsItFromTheCurrentValue)
{
    ParameterStore store;
    settleAtZero(store);
    store.setTarget(5, 1.0f, true);
    // After half of the 5000 samples, the value is about halfway, near 0.5.
    for (int i = 0; i < 2500; ++i)
        store.advance();
    const float middle = store.currentValue(5);
    EXPECT_NEAR(middle, 0.5f, 1e-3f);
    store.setTarget(5, 0.0f, true);
    EXPECT_EQ(store.pendingCount(), 1);
    // The new ramp starts from the value reached so far, not from the old start. Its step is (0 −
    // middle) / 5000, so it takes the full 5000 samples again.
    EXPECT_NEAR(store.step(5), -middle * 0.0002f, 1e-9f);
    for (int i = 1; i < ParameterStore::kSmoothingSamples; ++i)
        store.advance();
    // After 4999 of the new ramp's samples the value is still above 0, and the 5000th lands on
    // exactly 0.
    EXPECT_GT(store.currentValue(5), 0.0f);
    store.advance();
    EXPECT_EQ(store.currentValue(5), 0.0f);
}

TEST(ParameterStore, FinishedRampsLeaveTheOthersMoving)
{
    ParameterStore store;
    settleAtZero(store);
    // Ids 1 and 3 are smoothed and ids 2 and 4 jump. After one advance all four are reported. The
    // jumps already sit at their targets, and only the two ramps stay pending.
    store.setTarget(1, 1.0f, true);
    store.setTarget(2, 7.0f, false);
    store.setTarget(3, -1.0f, true);
    store.setTarget(4, 3.0f, false);
    store.advance();
    EXPECT_EQ(changedIds(store), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(store.currentValue(2), 7.0f);
    EXPECT_EQ(store.currentValue(4), 3.0f);
    EXPECT_EQ(store.pendingCount(), 2);
    // From the second advance on, only the ramping ids are reported.
    store.advance();
    EXPECT_EQ(changedIds(store), (std::vector<int>{1, 3}));
    // The count starts at 2 because two advances have already run, so the ramps get exactly 5000
    // in total.
    for (int i = 2; i < ParameterStore::kSmoothingSamples; ++i)
        store.advance();
    EXPECT_EQ(store.currentValue(1), 1.0f);
    EXPECT_EQ(store.currentValue(3), -1.0f);
    EXPECT_EQ(store.pendingCount(), 0);
}

TEST(ParameterStore, SettingTheSameTargetStartsNothing)
{
    ParameterStore store;
    settleAtZero(store);
    // The target equals the current value, so the smoothed set starts no ramp and marks nothing as
    // changed.
    store.setTarget(8, 0.0f, true);
    EXPECT_EQ(store.pendingCount(), 0);
    store.advance();
    EXPECT_EQ(store.changedCount(), 0);
}
