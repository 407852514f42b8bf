/*
 * Checks a plain flag with value semantics: setting it twice needs only one clear, and a copy or
 * assignment takes over the current state but shares nothing with its source.
 */
#include "Korva/Core/Values/CDirty.h"

#include <gtest/gtest.h>

namespace {

using Korva::Core::CDirty;

TEST(CDirtyTest, TheFlagIsClearUntilSetAndStaysSetUntilCleared)
{
  CDirty dirty;
  EXPECT_FALSE(dirty.IsDirty());
  dirty.SetDirty();
  dirty.SetDirty();
  EXPECT_TRUE(dirty.IsDirty());
  dirty.ClearDirty();
  EXPECT_FALSE(dirty.IsDirty());
}

TEST(CDirtyTest, CopiesCarryTheFlagAndThenChangeApart)
{
  CDirty original;
  original.SetDirty();
  CDirty copy(original);
  EXPECT_TRUE(copy.IsDirty());
  copy.ClearDirty();
  EXPECT_TRUE(original.IsDirty());
  CDirty assigned;
  assigned = copy;
  EXPECT_FALSE(assigned.IsDirty());
}

} // namespace
