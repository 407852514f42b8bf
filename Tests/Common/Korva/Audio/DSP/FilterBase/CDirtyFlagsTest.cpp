/*
 * Checks that the number of dirty flags a set keeps stays equal to the flags really set, through
 * setting, clearing, assigning, resizing and copying. A helper recounts by walking the flags and
 * compares that with the stored count and the yes-or-no answer. The last test carries the same
 * checks to a property set made of several such groups.
 */
#include "Korva/Audio/DSP/FilterBase/CDirtyFlags.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"

#include <gtest/gtest.h>

namespace Korva::Audio::DSP {
namespace {

// The count is what IsAnyDirty answers: it must equal the flags really set
// after every kind of change.
int CountSet(const CDirtyFlags& flags)
{
  int count = 0;
  for (int index = 0; index < flags.GetCount(); ++index)
    count += flags.GetAt(index)->IsDirty() ? 1 : 0;
  return count;
}

void ExpectCounted(const CDirtyFlags& flags, int expected)
{
  EXPECT_EQ(CountSet(flags), expected);
  EXPECT_EQ(flags.GetDirtyCount(), expected);
  EXPECT_EQ(flags.IsAnyDirty(), expected != 0);
}

TEST(CDirtyFlagsTest, CountFollowsEveryWayOfChangingAFlag)
{
  CDirtyFlags flags;
  flags.SetSize(4);
  ExpectCounted(flags, 0);
  flags.GetItem(1).SetDirty();
  flags.GetItem(1).SetDirty();
  // Setting a flag twice counts once; likewise the second clear below must not take the count down
  // again.
  ExpectCounted(flags, 1);
  // Through the interfaces other code holds.
  Containers::IVector<Core::IDirty>& seen = flags;
  seen.GetAt(3)->SetDirty();
  Core::CDirty& plain = flags.GetItem(2);
  plain.SetDirty();
  ExpectCounted(flags, 3);
  seen.GetAt(3)->ClearDirty();
  seen.GetAt(3)->ClearDirty();
  ExpectCounted(flags, 2);
  // Assignment passes on the state of flag 1 and must also be counted: flags 1 and 2 were set, and
  // flag 0 makes three.
  flags.GetItem(0) = flags.GetItem(1);
  ExpectCounted(flags, 3);
  flags.ClearAll();
  ExpectCounted(flags, 0);
  flags.SetAll();
  ExpectCounted(flags, 4);
}

TEST(CDirtyFlagsTest, SizingKeepsTheCountAndNewFlagsStartClear)
{
  CDirtyFlags flags;
  flags.SetSize(3);
  flags.GetItem(0).SetDirty();
  flags.GetItem(2).SetDirty();
  flags.SetSize(1, false);
  // Cutting off flag 2 while it is set must take it out of the count, leaving flag 0.
  ExpectCounted(flags, 1);
  flags.SetSize(3, false);
  EXPECT_FALSE(flags.GetItem(2).IsDirty()) << "a flag back from the capacity comes back clear";
  ExpectCounted(flags, 1);
  // Past the capacity the flags move to new storage and keep counting.
  flags.SetSize(1000);
  ExpectCounted(flags, 1);
  // A flag in the new storage must report to this set's count.
  flags.GetItem(999).SetDirty();
  ExpectCounted(flags, 2);
  flags.SetSize(0);
  ExpectCounted(flags, 0);
}

TEST(CDirtyFlagsTest, CopiesCountForThemselves)
{
  CDirtyFlags source;
  source.SetSize(5);
  source.GetItem(4).SetDirty();
  CDirtyFlags copy(source);
  ExpectCounted(copy, 1);
  copy.GetItem(0).SetDirty();
  ExpectCounted(copy, 2);
  // A copied flag that still reported to the source would raise the count here.
  ExpectCounted(source, 1);
  source = copy;
  ExpectCounted(source, 2);
  source.ClearAll();
  ExpectCounted(copy, 2);
}

TEST(CDirtyFlagsTest, PropertySetGroupsAnswerFromTheirCount)
{
  CFilterProperties properties;
  properties.GetFlags(kInputParamsGroup).SetSize(3);
  properties.GetParams(kInputParamsGroup).SetSize(3);
  properties.GetFlags(kInputStringsGroup).SetSize(2);
  properties.GetInputStringsValues().SetCount(2);
  EXPECT_FALSE(HasDirtyProperties(properties));
  properties.GetDirtyFlags(kInputStringsGroup).GetAt(1)->SetDirty();
  EXPECT_TRUE(properties.IsGroupDirty(kInputStringsGroup));
  EXPECT_FALSE(properties.IsGroupDirty(kInputParamsGroup));
  // The number of groups is one past the last valid index and is answered with false.
  EXPECT_FALSE(properties.IsGroupDirty(kPropertyGroupsCount));

  CFilterProperties copy(properties);
  EXPECT_TRUE(copy.IsGroupDirty(kInputStringsGroup));
  copy.ClearAllDirty();
  EXPECT_FALSE(HasDirtyProperties(copy));
  EXPECT_TRUE(HasDirtyProperties(properties));

  // The copy was cleared just before, so the flag found next can only come from this call.
  EXPECT_TRUE(copy.CopyDirtyFrom(properties));
  EXPECT_TRUE(copy.IsGroupDirty(kInputStringsGroup));
  copy.SetAllDirty();
  EXPECT_EQ(copy.GetFlags(kInputParamsGroup).GetDirtyCount(), 3);
  properties.ReleaseReferences();
  copy.ReleaseReferences();
}

} // namespace
} // namespace Korva::Audio::DSP
