/*
 * Checks how a window over a filter's parameter changes shows a subset of them, how property sets
 * share curves, and how unused variation entries are cut. One variations object is prepared with a
 * start and an end set that differ in a single parameter. The adapter then looks at it through
 * different ranges, and the curve checks reuse the same start set.
 */
#include "Common/Korva/Audio/DSP/CTestGainFilter.h"

#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariationsAdapter.h"
#include "Korva/Math/Functions/IFunction.h"

#include <gtest/gtest.h>

using namespace Korva::Audio::DSP;

namespace {

// A filter with five input parameters and one curve.
class CFiveParams : public Testing::CTestGainFilter
{
public:
  CFiveParams() : CTestGainFilter(2, 2)
  {
    m_inputParams.SetSize(5);
    // The defaults are 0, 0.25, 0.5, 0.75 and 1.0, all different, so a value read through a window
    // tells which parameter it came from.
    for (int index = 0; index < 5; ++index)
      m_inputParams.GetItem(index) = Korva::DataModel::Objects::CParamInfo(Korva::DataModel::Objects::kReal, "P", "",
                                                                             "", nullptr, 0.0, 1.0, 0.25 * index);
    m_inputCurves.SetSize(1);
  }
};

TEST(CFilterPropertiesVariationsAdapter, WindowsReportOnlyWhatMoves)
{
  CFiveParams filter;
  CFilterPropertiesVariations variations;
  variations.PrepareForFilter(filter, 2);
  variations.ResetForFilter(filter, 2);
  variations.Commit(true);
  // Parameter 3 goes from 0.75 to 50.75, which over the 100 samples below is 50 / 100 = 0.5 per
  // sample. Value and dirty flag are kept apart, so the test sets both.
  variations.GetEnd().GetInputParamsValues().SetValue(3, 0.75 + 50.0);
  variations.GetEnd().GetFlags(0).GetItem(3).SetDirty();
  (void)variations.ComputeVariations(100, nullptr, nullptr);

  CFilterPropertiesVariationsAdapter adapter;
  adapter.ReserveVariations(2);
  adapter.Attach(&variations);
  EXPECT_EQ(adapter.GetVariations(0).GetCount(), 1);
  EXPECT_EQ(adapter.GetStartProperties().GetInputParamsValues().GetCount(), 5);
  EXPECT_TRUE(HasChanges(adapter));

  // Group 0, first parameter 3, one value: index 0 in the window now stands for parameter 3.
  adapter.SetRange(0, 3, 1);
  ASSERT_EQ(adapter.GetVariations(0).GetCount(), 1);
  EXPECT_DOUBLE_EQ(adapter.GetVariations(0).GetAt(0)->GetValue(0), 0.5);
  EXPECT_EQ(adapter.GetEndProperties().GetInputParamsValues().GetValue(0), 50.75);
  EXPECT_TRUE(adapter.GetEndProperties().GetDirtyFlags(0).GetAt(0)->IsDirty());
  EXPECT_EQ(adapter.GetStartProperties().GetInputParamsValues().GetCount(), 1);

  adapter.SetRange(0, 1, 2);
  EXPECT_EQ(adapter.GetVariations(0).GetCount(), 0) << "nothing moves in values 1 and 2";
  // Index 1 of a window that starts at parameter 1 is parameter 2, whose default is 0.5.
  EXPECT_EQ(adapter.GetStartProperties().GetInputParamsValues().GetValue(1), 0.5);

  // A curve shared by both sets: copying takes a reference, nothing is cloned.
  CFilterProperties copy;
  copy.CopyFrom(variations.GetStartProperties());
  CurveItem* curve = variations.GetStartProperties().GetInputCurves().GetValue(0);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(copy.GetInputCurves().GetValue(0), curve);
  const int references = curve->GetRefCount();
  CFilterProperties another;
  another.CopyFrom(copy);
  EXPECT_EQ(curve->GetRefCount(), references + 1);
  another.ReleaseReferences();
  EXPECT_EQ(curve->GetRefCount(), references);
  // Releasing gives back the reference but keeps the slot, so the count of curves stays 1.
  EXPECT_EQ(another.GetInputCurves().GetCount(), 1);

  CFilterPropertiesVariations::CVariations entries;
  entries.SetSize(3);
  for (int index = 0; index < 3; ++index)
  {
    entries.GetItem(index).SetSize(2);
    entries.GetItem(index).SetValue(0, index == 0 ? 1.0 : 0.0);
    entries.GetItem(index).SetValue(1, 0.0);
  }
  // Entries 1 and 2 hold nothing but zeros and are cut from the end; entry 0 has a 1.0 and stays.
  CFilterPropertiesVariations::TrimZeroVariations(entries);
  EXPECT_EQ(entries.GetCount(), 1);
}

} // namespace
