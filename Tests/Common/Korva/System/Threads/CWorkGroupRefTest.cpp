/*
 * Checks that a work-group reference still stores, copies and compares its handle on Linux, while
 * joins and work-interval calls return false instead of acting.
 */
#include "Korva/System/Threads/CAudioWorkInterval.h"
#include "Korva/System/Threads/CWorkGroupRef.h"

#include <gtest/gtest.h>

namespace {

using namespace Korva::System;

// Linux has no audio work groups: callers must see "not joined" everywhere
// and keep working.
TEST(CWorkGroupRefTest, JoiningWithoutOperatingSystemGroupsLeavesTheRecordEmpty)
{
  // Only the address matters: it serves as a non-null handle, and the test never reads the value.
  int standIn = 0;
  const CWorkGroupRef group(&standIn);
  EXPECT_TRUE(group.IsSame(&standIn));
  CWorkGroupRef copy;
  copy = group;
  EXPECT_TRUE(copy.IsSame(group));
  // Empties the copy rather than group, which the join below still needs non-empty.
  copy.Reset();
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_TRUE(CWorkGroupRef::GetCurrent().IsEmpty());

  CWorkGroupJoin join = CWorkGroupJoin::Join(group);
  EXPECT_FALSE(join.IsJoined());
  EXPECT_FALSE(join.IsJoinedTo(group));
  EXPECT_TRUE(join.IsJoinedTo(CWorkGroupRef())) << "an empty record matches the empty group";
  EXPECT_FALSE(join.Leave()) << "nothing to leave";
}

TEST(CWorkGroupRefTest, AudioWorkIntervalReportsEveryOperationAsNotDone)
{
  CAudioWorkInterval interval(nullptr);
  EXPECT_TRUE(interval.GetWorkGroup().IsEmpty());
  EXPECT_FALSE(interval.IsCurrentThreadJoined());
  EXPECT_FALSE(interval.StartInterval(0.001));
  // Update and finish follow a refused start, so both must return false with no interval open.
  EXPECT_FALSE(interval.UpdateInterval(0.0005));
  EXPECT_FALSE(interval.FinishInterval());
}

} // namespace
