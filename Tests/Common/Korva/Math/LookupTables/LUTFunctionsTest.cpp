/*
 * Tests functions that answer Evaluate from a lookup table: one reads it directly, one treats it
 * as a ring starting at an offset, and one adds an offset to the argument and wraps once. Tables
 * are filled in memory or loaded from hand-built data, then read, saved and reloaded. The ring
 * keeps its own count, offset and limits beside those of the table, so both have to be set up to
 * match.
 */
#include "Korva/Math/LookupTables/TCircularLUTFunction.h"
#include "Korva/Math/LookupTables/TLUTFunction.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Common/Korva/Math/MathTestSupport.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
using namespace Korva::Math;
using Korva::Serialization::CMemDataObject;

// The order matters: SetCount sizes the storage before values are written, and SetGuards comes
// last because it copies the end values into the extra cells that interpolation may touch.
template <class Table>
void Fill(Table& table, std::vector<typename Table::ValueType> values, double min, double max)
{
  table.SetCount(static_cast<int>(values.size()));
  table.SetRange(typename Table::ValueType(min), typename Table::ValueType(max));
  for (std::size_t i = 0; i < values.size(); ++i)
    table.GetValues()[i] = values[i];
  table.SetGuards();
}

// Builds the saved form by hand, so loading is tested without relying on the writer. The count of
// 2 has to agree with the size of the value block, two floats.
CMemDataObject TableData()
{
  CMemDataObject table;
  table.WriteFloat("min", 0);
  table.WriteFloat("max", 1);
  table.WriteInt("valuesCount", 2);
  const float values[] = {0, 2};
  table.WriteData("values", values, sizeof values);
  CMemDataObject data;
  data.WriteObject("table", Korva::Math::Testing::CPlainLevel(table));
  return data;
}

TEST(TLUTFunction, LoadsItsTableAndReadsIt)
{
  const CMemDataObject data = TableData();
  std::unique_ptr<IFunction> linear(static_cast<IFunction*>(Korva::Runtime::CreateObject(
      TLUTFunction<TLinearTable<float>>::GetClassId(), IFunction::GetInterfaceId())));
  std::unique_ptr<IFunction> nearest(static_cast<IFunction*>(Korva::Runtime::CreateObject(
      TLUTFunction<TNearestTable<float>>::GetClassId(), IFunction::GetInterfaceId())));
  ASSERT_TRUE(linear && nearest);
  ASSERT_TRUE(linear->DeSerializeFrom(data));
  ASSERT_TRUE(nearest->DeSerializeFrom(data));
  // Halfway between the samples 0 and 2 the linear table gives 1, while the nearest one rounds the
  // tie up to the second sample, 2.
  EXPECT_EQ(linear->Evaluate(0.5), 1);
  EXPECT_EQ(nearest->Evaluate(0.5), 2);
  const std::unique_ptr<IFunction> clone(linear->Clone());
  EXPECT_EQ(clone->Evaluate(0.25), 0.5);

  TLUTFunction<TSplineTable<double>> empty;
  EXPECT_EQ(empty.Evaluate(3), 0);
  EXPECT_FALSE(empty.DeSerializeFrom(CMemDataObject()));
  Korva::Serialization::CIncrementalMemDataObject changes(nullptr, /*incremental=*/true, nullptr);
  // A stream without a table is refused even when it is incremental.
  EXPECT_FALSE(empty.DeSerializeFrom(changes));
}

TEST(TCircularLUTFunction, ReadsTheRingFromItsOffsetWithinTheValidStretch)
{
  TCircularLUTFunction<TNearestTable<float>> ring;
  ring.SetCount(5);
  // The fifth sample repeats the first, so five samples make a ring with a period of 4. The range
  // 0 to 4 makes x equal to the sample index.
  Fill(ring.GetTable(), {0, 1, 2, 3, 0}, 0, 4);
  ring.SetOffset(2);
  EXPECT_EQ(ring.Evaluate(0), 2);
  EXPECT_EQ(ring.Evaluate(1), 3);
  // With offset 2, x = 3 lands on 5, which wraps by 4 to sample 1; x = 4 lands on 6 and wraps to
  // sample 2.
  EXPECT_EQ(ring.Evaluate(3), 1);
  EXPECT_EQ(ring.Evaluate(4), 2);

  ring.SetCurrentIndex(1);
  ring.SetLimit(3);
  EXPECT_EQ(ring.Evaluate(0), 2);
  // Without the limits x = 2 would reach index 4, which is the 0 at the seam; restricted to the
  // valid stretch it reads 1.
  EXPECT_EQ(ring.Evaluate(2), 1);

  ring.SetCurrentIndex(4);
  ring.SetCount(3);
  // The index 4 does not fit a ring of 3, so shrinking the count resets it to 0.
  EXPECT_EQ(ring.GetCurrentIndex(), 0);

  // Limits an owner set wrongly never read outside the table.
  ring.SetOffset(1000);
  ring.SetCurrentIndex(-7);
  ring.SetLimit(99);
  for (double x : {-1.0, 0.0, 2.0, 5.0})
    (void)ring.Evaluate(x);
}

TEST(TCircularLUTFunction, SavesAPlainNestedFunctionAndRefusesLimitsOutsideTheRing)
{
  TCircularLUTFunction<TSplineTable<float>> ring;
  ring.SetCount(4);
  Fill(ring.GetTable(), {1, 2, 3, 1}, 0, 1);
  ring.SetOffset(1);
  ring.SetCurrentIndex(2);
  ring.SetLimit(1);
  CMemDataObject data;
  ASSERT_TRUE(ring.SerializeTo(data));
  // Looks at the raw saved level. Both flags start at the value that fails the test, so a level
  // that is never visited cannot pass.
  struct CLevel : Korva::Serialization::IDeSerialize
  {
    bool hasTable = false, hasType = true;
    bool DeSerializeFrom(const Korva::Serialization::IReadDataStream& s) override
    {
      char* type = nullptr;
      hasType = s.ReadString("type", type);
      delete[] type;
      hasTable = Korva::Math::Testing::HasLevel(s, "table");
      return true;
    }
  } level;
  ASSERT_TRUE(data.ReadObject("function", level));
  EXPECT_TRUE(level.hasTable);
  // The nested function is stored without a "type" entry, so a reader must already know its class.
  EXPECT_FALSE(level.hasType);

  TCircularLUTFunction<TSplineTable<float>> loaded;
  ASSERT_TRUE(loaded.DeSerializeFrom(data));
  for (double x = -0.5; x < 1.5; x += 0.125)
    EXPECT_EQ(loaded.Evaluate(x), ring.Evaluate(x)) << x;

  data.WriteInt("count", 1000000);
  EXPECT_FALSE(loaded.DeSerializeFrom(data));
  // A refused count leaves the earlier one in place.
  EXPECT_EQ(loaded.GetCount(), 4);
  data.WriteInt("count", 4);
  data.WriteInt("currentIndex", 9);
  EXPECT_FALSE(loaded.DeSerializeFrom(data));
  // The count is valid again and the index 9 lies outside the ring. After the refusal the index is
  // 0, not the 2 loaded earlier.
  EXPECT_EQ(loaded.GetCurrentIndex(), 0);
}

TEST(TDeprecatedCircularLUTFunction, WrapsOnceByThePeriod)
{
  TDeprecatedCircularLUTFunction<TSplineTable<float>> wrapped;
  Fill(wrapped.GetTable(), {0, 3, 1, 4, 2}, 0, 1);
  wrapped.SetOffsetValue(0.25f);
  // The sum is written in float and in the same order as the wrap, so that exact equality can
  // hold; the position is about 0.15.
  EXPECT_EQ(wrapped.Evaluate(0.9), wrapped.GetTable().Read(0.9f + 0.25f - 1.0f));
  // 3 + 0.25 - 1 is 2.25, still past the end, so the last sample is read. A full modulo would have
  // read at 0.25.
  EXPECT_EQ(wrapped.Evaluate(3), wrapped.GetTable().Read(1));
  CMemDataObject data;
  ASSERT_TRUE(wrapped.SerializeTo(data));
  TDeprecatedCircularLUTFunction<TSplineTable<float>> loaded;
  ASSERT_TRUE(loaded.DeSerializeFrom(data));
  EXPECT_EQ(loaded.GetOffsetValue(), 0.25f);
  EXPECT_EQ(loaded.Evaluate(0.9), wrapped.Evaluate(0.9));
  data.RemoveValue("offsetValue");
  EXPECT_FALSE(loaded.DeSerializeFrom(data));
}

TEST(LUTFunctions, ReadingAllocatesNothing)
{
  TLUTFunction<TSplineTable<float>> spline;
  Fill(spline.GetTable(), {0, 3, 1, 4, 2}, 0, 1);
  TCircularLUTFunction<TSplineTable<double>> ring;
  ring.SetCount(4);
  Fill(ring.GetTable(), {1, 2, 3, 1}, 0, 1);
  double sum = 0;
  // Counting starts only after both tables are filled, so their own allocations are left out.
  Korva::Testing::CAllocationCounter counter;
  for (int i = 0; i < 1000; ++i)
    sum += spline.Evaluate(i * 0.001) + ring.Evaluate(i * 0.001);
  EXPECT_EQ(counter.GetAllocations(), 0);
  // Using the sum also keeps the loop from being dropped as dead code.
  EXPECT_GT(sum, 0);
}

} // namespace
