/*
 * Tests the lookup table with its nearest, linear and constrained spline interpolators, then the
 * serializers that save and load it. Expected values come from small worked tables, from an
 * independent interpolation routine and from properties such as never overshooting. Further tests
 * cover empty, single-sample and zero-width tables, the guard cells around the samples, and saved
 * data whose parts contradict each other. For such data, what the table holds after a failed load
 * matters as much as the failure itself.
 */
#include "Korva/Math/LookupTables/TLookupTable.h"
#include "Korva/Math/LookupTables/TLookupTableSerializer.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace Korva::Core {
namespace {

using Serialization::CMemDataObject;
using Serialization::TLookupTableDeSerializer;
using Serialization::TLookupTableSerializer;

template <class T>
using TNearest = TLookupTable<T, TNearestInterpolator<T, T>>;
template <class T>
using TLinear = TLookupTable<T, TLinearInterpolator<T, T>>;
template <class T>
using TSpline = TLookupTable<T, TConstrainedSplineInterpolator<T, T>>;

// The count comes first because it sizes the storage, and the guards last because they copy the
// finished end values. Both ends of the range are converted to the sample type, so a float table
// may have slightly rounded ends.
template <class Table>
Table MakeTable(std::vector<typename Table::ValueType> values, double min, double max)
{
  using T = typename Table::ValueType;
  Table table;
  table.SetCount(static_cast<int>(values.size()));
  table.SetRange(T(min), T(max));
  for (std::size_t i = 0; i < values.size(); ++i)
    table.GetValues()[i] = values[i];
  table.SetGuards();
  return table;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TLookupTable, NearestAndLinearReadTheSamplesAroundX)
{
  const auto nearest = MakeTable<TNearest<double>>({0, 10, 20}, 0, 2);
  const auto linear = MakeTable<TLinear<double>>({0, 10, 20}, 0, 2);
  struct Case
  {
    // At 1.4 the linear table gives 10 + 0.4 * 10 = 14 and the nearest one stays at 10; the tie at
    // 1.5 goes up to 20. Outside the range the end samples hold, and NaN reads the first sample.
    double x, nearest, linear;
  } cases[] = {{1.4, 10, 14}, {1.5, 20, 15}, {-5, 0, 0}, {7, 20, 20}, {kNaN, 0, 0}, {2, 20, 20}, {3, 20, 20}};
  for (const Case& c : cases)
  {
    EXPECT_DOUBLE_EQ(nearest.Read(c.x), c.nearest) << c.x;
    EXPECT_DOUBLE_EQ(linear.Read(c.x), c.linear) << c.x;
  }
}

// numpy.interp over equally spaced x: the reference the linear table must meet.
double Interp(double x, const std::vector<double>& ys, double min, double max)
{
  // Needs at least two samples, since the step divides by the size less one.
  if (x <= min)
    return ys.front();
  if (x >= max)
    return ys.back();
  const double step = (max - min) / double(ys.size() - 1);
  std::size_t k = std::size_t((x - min) / step);
  // For x just below max, rounding in the division can give the last index, and ys[k + 1] would
  // then lie past the end.
  if (k >= ys.size() - 1)
    k = ys.size() - 2;
  const double x0 = min + double(k) * step;
  const double x1 = min + double(k + 1) * step;
  return ys[k] + (ys[k + 1] - ys[k]) * (x - x0) / (x1 - x0);
}

TEST(TLookupTable, LinearMatchesInterpOnRandomTables)
{
  // The fixed seed makes every run test the same tables.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-100, 100);
  for (int round = 0; round < 20; ++round)
  {
    std::vector<double> ys(2 + random() % 50);
    for (double& y : ys)
      y = value(random);
    const double min = value(random);
    // The range is at least 1 wide, so the reference never divides by zero.
    const double max = min + 1 + std::abs(value(random));
    const auto table = MakeTable<TLinear<double>>(ys, min, max);
    std::vector<float> fys(ys.begin(), ys.end());
    const auto floatTable = MakeTable<TLinear<float>>(fys, min, max);
    for (int i = 0; i < 200; ++i)
    {
      // Runs from 2 below min to 2 above max, so both clamped sides are compared as well.
      const double x = min - 2 + (max - min + 4) * i / 199.0;
      EXPECT_NEAR(table.Read(x), Interp(x, ys, min, max), 1e-9) << x;
      // Floats near 50 lie about 4e-6 apart, and a jump of up to 200 between neighbouring samples
      // can turn such an index error into about 8e-4.
      EXPECT_NEAR(floatTable.Read(x), Interp(x, ys, min, max), 2e-3) << x;
    }
  }
}

TEST(TLookupTable, ConstrainedSplineGivesThePublishedSamples)
{
  const auto rising = MakeTable<TSpline<double>>({0, 10, 20}, 0, 2);
  // Compared exactly, down to the last digit, so even reordering the interpolator's arithmetic can
  // fail this test. A straight line would give 5 here; the curve starts flatter, and its mirror
  // image at 1.5 is 20 - 3.75 = 16.25.
  EXPECT_EQ(rising.Read(0.5), 3.750000000000001);
  EXPECT_EQ(rising.Read(1), 10);
  EXPECT_EQ(rising.Read(1.5), 16.25);
  EXPECT_EQ(rising.Read(-1), 0);
  EXPECT_EQ(rising.Read(5), 20);

  const auto risingFloat = MakeTable<TSpline<float>>({0, 10, 20}, 0, 2);
  EXPECT_EQ(static_cast<float>(risingFloat.Read(0.5)), 3.7499995f);

  const auto peak = MakeTable<TSpline<double>>({0, 10, 0}, 0, 2);
  EXPECT_DOUBLE_EQ(peak.Read(0.5), 5);
  // The data turns around at the middle sample, where an ordinary cubic could swing above 10.
  for (int i = 0; i <= 400; ++i)
    EXPECT_LE(peak.Read(i / 200.0), 10.0);
}

TEST(TLookupTable, ConstrainedSplineNeverOvershootsMonotonicData)
{
  std::mt19937 random(3);
  std::vector<double> ys(30);
  double y = 0;
  // A running sum that never falls. About a quarter of the steps add 0, which creates the flat
  // stretches where a spline is prone to ripple.
  for (double& v : ys)
    v = y += (random() % 4 == 0) ? 0 : double(random() % 100);
  // With 30 samples over 0 to 29, x is the sample index and the loop reads 100 points in each
  // cell.
  const auto table = MakeTable<TSpline<double>>(ys, 0, 29);
  double previous = -1;
  for (int i = 0; i <= 2900; ++i)
  {
    const double v = table.Read(i / 100.0);
    // The small allowance absorbs rounding on flat stretches.
    EXPECT_GE(v, previous - 1e-9);
    previous = v;
  }
}

TEST(TLookupTable, DegenerateTablesReadWithinTheirStorage)
{
  const auto single = MakeTable<TSpline<double>>({4}, 0, 1);
  for (double x : {-1.0, 0.0, 0.3, 1.0, 9.0, kNaN})
    EXPECT_EQ(single.Read(x), 4);

  // A range of zero width has no usable scale, so each x reads the first sample, even one above
  // the range.
  const auto flat = MakeTable<TLinear<double>>({1, 2, 3}, 5, 5);
  for (double x : {-1.0, 5.0, 6.0})
    EXPECT_EQ(flat.Read(x), 1);

  // An empty table and one whose ends are infinite or NaN, as saved data may
  // give them, read a defined value from their own storage.
  TSpline<float> empty;
  EXPECT_EQ(empty.Read(0.5), 0);
  TNearest<double> emptyNearest;
  EXPECT_EQ(emptyNearest.Read(1), 0);
  // Even without samples one cell is kept, so a read has something defined to return.
  EXPECT_EQ(emptyNearest.GetStorageCount(), 1);
  auto wild = MakeTable<TSpline<double>>({1, 2, 3}, -INFINITY, INFINITY);
  EXPECT_EQ(wild.Read(0), 1);
  wild.SetRange(kNaN, kNaN);
  EXPECT_EQ(wild.Read(0), 1);
  // Scaling x = 1 to this range gives a position near 2e300, far beyond any integer index, and the
  // read must still end at the last sample.
  wild.SetRange(0, 1e-300);
  EXPECT_EQ(wild.Read(1), 3);
}

TEST(TLookupTable, GuardsRepeatTheEndValues)
{
  const auto spline = MakeTable<TSpline<float>>({1, 2, 3}, 0, 1);
  const std::vector<float> storage(spline.GetStorage(), spline.GetStorage() + spline.GetStorageCount());
  // The spline reads one sample before and two after the current one, hence one guard in front and
  // two behind. Linear needs just one behind, so two samples take three cells.
  EXPECT_EQ(storage, (std::vector<float>{1, 1, 2, 3, 3, 3}));
  const auto copy = spline;
  EXPECT_EQ(copy.Read(0.75), spline.Read(0.75));
  // A copy owns its own storage; sharing it would let one table change or free the other's
  // samples.
  EXPECT_NE(copy.GetValues(), spline.GetValues());
  TLinear<double> linear = MakeTable<TLinear<double>>({1, 2}, 0, 1);
  EXPECT_EQ(linear.GetStorageCount(), 3);
  EXPECT_EQ(linear.GetStorage()[2], 2);
}

TEST(TLookupTableSerializer, WritesAndReadsBackTheTable)
{
  const auto table = MakeTable<TSpline<float>>({1, 2, 3}, -1, 4);
  CMemDataObject data;
  ASSERT_TRUE(TLookupTableSerializer<TSpline<float>>(table).SerializeTo(data));
  void* bytes = nullptr;
  uint64_t size = 0;
  ASSERT_TRUE(data.ReadData("values", bytes, size));
  // ReadData hands over a newly allocated block that the caller frees, and delete[] needs a typed
  // pointer.
  delete[] static_cast<char*>(bytes);
  // Three floats of 4 bytes: the guards are not saved, so loading has to rebuild them.
  EXPECT_EQ(size, 12u);

  TSpline<float> loaded;
  ASSERT_TRUE(TLookupTableDeSerializer<TSpline<float>>(loaded).DeSerializeFrom(data));
  EXPECT_EQ(loaded.GetCount(), 3);
  EXPECT_EQ(loaded.GetMin(), -1);
  EXPECT_EQ(loaded.GetMax(), 4);
  for (double x = -2; x < 5; x += 0.25)
    EXPECT_EQ(loaded.Read(x), table.Read(x)) << x;

  const auto doubles = MakeTable<TLinear<double>>({1, 2, 3}, 0, 1);
  CMemDataObject doubleData;
  ASSERT_TRUE(TLookupTableSerializer<TLinear<double>>(doubles).SerializeTo(doubleData));
  ASSERT_TRUE(doubleData.ReadData("values", bytes, size));
  delete[] static_cast<char*>(bytes);
  EXPECT_EQ(size, 24u);
}

TEST(TLookupTableSerializer, RefusesSavedDataThatDisagreesWithItself)
{
  auto table = MakeTable<TLinear<double>>({1, 2, 3}, 0, 2);
  const double three[] = {5, 6, 7};

  CMemDataObject noMin;
  noMin.WriteDouble("max", 2);
  noMin.WriteInt("valuesCount", 3);
  noMin.WriteData("values", three, sizeof three);
  // The load fails for the missing "min", yet the values present are taken over: min stays 0 and
  // the last sample becomes 7.
  EXPECT_FALSE(TLookupTableDeSerializer<TLinear<double>>(table).DeSerializeFrom(noMin));
  EXPECT_EQ(table.GetMin(), 0);
  EXPECT_EQ(table.Read(2), 7);

  // A block of the wrong size, a negative or a huge count: the load fails,
  // nothing is allocated for the count and the values stay as they were.
  struct Case
  {
    // Three doubles fill 24 bytes, while a count of 4 needs 32 and a count of 2 needs 16. For
    // 0x20000000 the size is 2^32 bytes, which cut to 32 bits would be 0 and would seem to match
    // the empty block.
    int count;
    uint64_t bytes;
  } bad[] = {{4, sizeof three}, {2, sizeof three}, {-1, 0}, {0x7fffffff, sizeof three}, {0x20000000, 0}};
  for (const Case& c : bad)
  {
    CMemDataObject data;
    data.WriteDouble("min", 0);
    data.WriteDouble("max", 2);
    data.WriteInt("valuesCount", c.count);
    data.WriteData("values", three, c.bytes);
    EXPECT_FALSE(TLookupTableDeSerializer<TLinear<double>>(table).DeSerializeFrom(data)) << c.count;
    EXPECT_EQ(table.GetCount(), 3);
    // 7 is the last sample from the earlier partial load, so it shows that none of these blocks
    // was copied in.
    EXPECT_EQ(table.Read(2), 7);
  }

  // "valuesCount" 0 with an empty block: an empty table, no end value read.
  CMemDataObject emptyData;
  emptyData.WriteDouble("min", 0);
  emptyData.WriteDouble("max", 1);
  emptyData.WriteInt("valuesCount", 0);
  emptyData.WriteData("values", nullptr, 0);
  EXPECT_TRUE(TLookupTableDeSerializer<TLinear<double>>(table).DeSerializeFrom(emptyData));
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.Read(0.5), 0);

  // An incremental stream without values keeps the table.
  table = MakeTable<TLinear<double>>({1, 2, 3}, 0, 2);
  Serialization::CIncrementalMemDataObject changes(nullptr, /*incremental=*/true, nullptr);
  changes.WriteDouble("max", 4);
  EXPECT_TRUE(TLookupTableDeSerializer<TLinear<double>>(table).DeSerializeFrom(changes));
  EXPECT_EQ(table.GetMax(), 4);
  EXPECT_EQ(table.GetCount(), 3);
  // Only the range was stretched, from 2 to 4, so the last sample, 3, is now read at x = 4.
  EXPECT_EQ(table.Read(4), 3);
}

} // namespace
} // namespace Korva::Core
