/*
 * Checks the description of a parameter: its type, range, texts, value-to-text converter and
 * position mapper. The info supplies a default converter and an embedded mapper, and replaces them
 * when the caller gives others; passing null brings its own back. Setters and copies announce
 * themselves through one change event, which the tests count. Copies get converters and mappers of
 * their own, which is what lets infos be held by value in containers, as the last test does.
 */
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Korva::DataModel::Objects {
namespace {
std::string Text(const IConstParamInfo& info, double value)
{
  return Testing::ConverterText(*info.GetValueToText(), value);
}

// A converter whose deletion is seen.
class CTrackedConverter : public CParamValueToText
{
public:
  // Its three decimals tell it apart from the default converter, which prints two.
  explicit CTrackedConverter(int* deletions) : CParamValueToText("%.3f", false, "{value}"), m_deletions(deletions) {}
  ~CTrackedConverter() override { ++*m_deletions; }

private:
  // Points to a counter in the test, which must outlive the converter.
  int* m_deletions;
};

TEST(CParamInfo, DefaultsByType)
{
  const CParamInfo info;
  EXPECT_EQ(info.GetType(), kReal);
  EXPECT_EQ(info.GetMin(), 0);
  EXPECT_EQ(info.GetMax(), 0);
  EXPECT_EQ(info.GetDefault(), 0);
  EXPECT_STREQ(info.GetUnit(), "");
  EXPECT_EQ(Text(info, 1.5), "1.50");
  // Integers are rounded to the nearest whole number, so 1.5 gives 2, and the trigger's 0.4 below
  // gives 0.
  EXPECT_EQ(Text(CParamInfo(kInteger), 1.5), "2");
  EXPECT_EQ(Text(CParamInfo(kTrigger), 0.4), "0");
  // A type value outside the known ones is shown like a real number.
  EXPECT_EQ(Text(CParamInfo(EParamType(9)), 0.4), "0.40");
  const CParamInfo full(kReal, "Gain", "dB", "Output gain", nullptr, -60, 12, 0);
  EXPECT_STREQ(full.GetName(), "Gain");
  EXPECT_STREQ(full.GetUnit(), "dB");
  // The range from -60 to 12 spans 72, and -24 lies 36 above the minimum: 36 / 72 = 0.5.
  EXPECT_NEAR(full.GetPositionMapper()->ValueToPosition(-24), 0.5, 1e-12);
}

TEST(CParamInfo, SettersFireOnlyOnRealChangesOfNumbers)
{
  CParamInfo info(kReal, "p", nullptr, nullptr, nullptr, 0, 1, 0.5);
  Testing::CEventCounter changes(info.GetChangeEvent());
  // These four calls repeat what the constructor set, so none of them fires.
  info.SetMin(0);
  info.SetMax(1);
  info.SetDefault(0.5);
  info.SetType(kReal);
  EXPECT_EQ(changes.Take(), 0);
  info.SetMin(NAN); // NaN always counts as a change
  info.SetMin(NAN);
  EXPECT_EQ(changes.Take(), 2);
  info.SetMin(0);
  info.SetUnit("Hz");
  info.SetUnit(info.GetUnit()); // texts always fire
  info.SetUnit(nullptr);
  EXPECT_STREQ(info.GetUnit(), "");
  // One event for leaving NaN and one for each of the three unit calls, including the one that
  // sets the unit to itself.
  EXPECT_EQ(changes.Take(), 4);
}

TEST(CParamInfo, EmbeddedMapperFollowsTheRangeUntilAnotherIsGiven)
{
  CParamInfo info(kReal, "p", nullptr, nullptr, nullptr, 0, 1, 0);
  info.SetMax(10);
  EXPECT_EQ(info.GetPositionMapper()->PositionToValue(0.5), 5);
  info.SetType(kInteger);
  // Position 0.47 on 0 to 10 is 4.7, which the integer type rounds to 5.
  EXPECT_EQ(info.GetPositionMapper()->PositionToValue(0.47), 5);

  CParamInfo copy(info);
  copy.SetMax(100);
  EXPECT_EQ(copy.GetPositionMapper()->PositionToValue(0.5), 5); // the copy owns a clone

  info.SetPositionMapper(new CLogPositionMapper(kReal, 1, 100), true);
  info.SetMax(1000);
  // A given mapper keeps its own range: the logarithmic middle of 1 to 100 is 10, even though the
  // info's maximum is now 1000.
  EXPECT_NEAR(info.GetPositionMapper()->PositionToValue(0.5), 10, 1e-12);
  info.SetPositionMapper(nullptr, true); // null brings the embedded mapper back
  ASSERT_NE(info.GetPositionMapper(), nullptr);
  // The embedded mapper answers for 0 to 1000, a maximum that was set while the other mapper was
  // in use.
  EXPECT_EQ(info.GetPositionMapper()->PositionToValue(0.5), 500);
}

TEST(CParamInfo, ConverterOwnershipAndNullFallback)
{
  int deletions = 0;
  auto* converter = new CTrackedConverter(&deletions);
  CParamInfo info(kReal, "p", nullptr, nullptr, converter, 0, 1, 0);
  Testing::CEventCounter changes(info.GetChangeEvent());
  // The info already owns this converter, so deleting the old one before storing the new would
  // leave a dangling pointer.
  info.SetValueToText(converter, true); // the same object: kept
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(Text(info, 1), "1.000");
  info.SetValueToText(nullptr, true); // null: the default converter again
  EXPECT_EQ(deletions, 1);
  ASSERT_NE(info.GetValueToText(), nullptr);
  EXPECT_EQ(Text(info, 1), "1.00");
  // Setting the same converter again fires too, so both calls count.
  EXPECT_EQ(changes.Count(), 2);

  CTrackedConverter borrowed(&deletions);
  info.SetValueToText(&borrowed, false);
  // Detached before the local converter goes out of scope, since the info outlives it.
  info.SetValueToText(nullptr, false);
  EXPECT_EQ(deletions, 1); // borrowed converters are never deleted
}

TEST(CParamInfo, CopyFromCopiesEverythingAndFiresOnce)
{
  CParamInfo source(kInteger, "Mode", "x", "Mode of work", new CParamValueToText("%.1f", false, "<{value}>"), 1, 5, 3);
  CParamInfo target;
  Testing::CEventCounter changes(target.GetChangeEvent());
  target.CopyFrom(static_cast<const IConstParamInfo&>(source));
  EXPECT_EQ(changes.Take(), 1);
  EXPECT_STREQ(target.GetName(), "Mode");
  EXPECT_STREQ(target.GetDescription(), "Mode of work");
  EXPECT_STREQ(target.GetUnit(), "x");
  EXPECT_EQ(target.GetType(), kInteger);
  EXPECT_EQ(target.GetMin(), 1);
  EXPECT_EQ(target.GetMax(), 5);
  EXPECT_EQ(target.GetDefault(), 3);
  EXPECT_EQ(Text(target, 2), "<2.0>");
  // The target holds a clone, not the source's own converter.
  EXPECT_NE(target.GetValueToText(), source.GetValueToText());

  target.CopyFrom(static_cast<const IConstParamInfo&>(target)); // itself: no dangling clone
  EXPECT_EQ(Text(target, 2), "<2.0>");
  // The temporary is gone after this statement, so the name checked next must be the target's own
  // copy.
  target = static_cast<const IConstParamInfo&>(CParamInfo(kReal, "Other"));
  EXPECT_STREQ(target.GetName(), "Other");
  target.CopyFromWithoutMetadata(source);
  EXPECT_STREQ(target.GetName(), "Mode");
  // Three copies since the last count, the one from itself included.
  EXPECT_EQ(changes.Take(), 3);
}
} // namespace
} // namespace Korva::DataModel::Objects

#include "Korva/Core/Buffers/Copier.h"
#include "Korva/Core/Buffers/GrowthStrategy.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/CoreUtilities/TCollection.h"

namespace Korva::DataModel::Objects {
namespace {
TEST(CParamInfo, HeldByValueInContainers)
{
  Core::TDynamicVector<CParamInfo, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> infos;
  infos.SetSize(2);
  infos[0] = CParamInfo(kInteger, "a", "x", nullptr, new CParamValueToText("%.1f", false, "<{value}>"), 0, 4, 1);
  infos.SetSize(40); // grows by copying each info whole
  EXPECT_STREQ(infos[0].GetName(), "a");
  EXPECT_STREQ(infos[0].GetUnit(), "x");
  EXPECT_EQ(infos[0].GetMax(), 4);
  EXPECT_EQ(Text(infos[0], 2), "<2.0>");
  // Elements added by growing are default infos, so they print with two decimals.
  EXPECT_EQ(Text(infos[39], 2), "2.00");

  CoreUtilities::TCollection<CParamInfo, IConstParamInfo> table(2);
  table.SetItem(0, new CParamInfo(infos[0]));
  table.SetItem(1, new CParamInfo());
  EXPECT_EQ(table.GetCount(), 2);
  EXPECT_EQ(table.GetAt(0)->GetMax(), 4);
}
} // namespace
} // namespace Korva::DataModel::Objects
