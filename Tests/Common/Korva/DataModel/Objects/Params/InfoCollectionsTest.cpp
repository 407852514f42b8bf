/*
 * Checks that a collection built from an array holds copies of its elements, and that without an
 * array it is filled with default ones.
 */
#include "Korva/CoreUtilities/TCollection.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"

#include <gtest/gtest.h>

using namespace Korva::DataModel::Objects;

TEST(InfoCollections, CurveInfosAreCopiedFromTheSourceArray)
{
  const CParamInfo x(kReal, "Frequency", "Hz", "", nullptr, 20.0, 22000.0, 20.0);
  const CParamInfo y(kReal, "Gain", "dB", "", nullptr, -40.0, 40.0, 0.0);
  CCurveInfo source[2] = {CCurveInfo("First", "", x, y), CCurveInfo("Second", "", x, y)};
  const Korva::CoreUtilities::TCollection<CCurveInfo, IConstCurveInfo> curves(2, source);
  // Changed after the collection was built, so "First" below proves that it does not refer to the
  // array.
  source[0].SetName("Changed");
  ASSERT_EQ(curves.GetCount(), 2);
  EXPECT_STREQ(curves.GetAt(0)->GetName(), "First");
  EXPECT_STREQ(curves.GetAt(1)->GetXInfo().GetUnit(), "Hz");
  const Korva::CoreUtilities::TCollection<CStringInfo, IConstStringInfo> strings(3, nullptr);
  EXPECT_EQ(strings.GetCount(), 3);
  // Even the last of the three slots holds an object, not null.
  EXPECT_NE(strings.GetAt(2), nullptr);
  const Korva::CoreUtilities::TCollection<CStringInfo, IConstStringInfo> none(0, nullptr);
  EXPECT_EQ(none.GetCount(), 0);
}
