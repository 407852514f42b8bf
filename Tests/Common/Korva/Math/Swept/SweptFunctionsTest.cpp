/*
 * Checks two histories kept in rings, one of numbers and one of curves. Points are added with
 * rising times and read back at a time relative to the newest: 0 is the newest, negative times
 * reach into the past, values between two points are interpolated linearly, and times before the
 * oldest point give the default. A capacity has to be set before the first point goes in. Other
 * cases save a history, change fields of the saved data by hand and check that the load refuses a
 * ring that does not add up.
 */
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Swept/CSweptCurvesFunction.h"
#include "Korva/Math/Swept/CSweptValues.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
using namespace Korva::Math;
using Korva::Serialization::CMemDataObject;

TEST(CSweptValues, RingSizesAreThePowersOfTwoAboveTheCapacity)
{
  struct Case
  {
    // The ring is the smallest power of two that is not below the capacity, with 2 as the least
    // and 1 << 20 as the most: 100 gives 128, while 64 fits exactly.
    int capacity, ring;
  } cases[] = {{100, 128}, {64, 64}, {0, 2}, {1, 2}, {200, 256}, {0x7fffffff, 1 << 20}};
  for (const Case& c : cases)
  {
    CSweptValues values;
    values.SetCapacity(c.capacity);
    EXPECT_EQ(values.GetRingSize(), c.ring) << c.capacity;
  }
}

TEST(CSweptValues, ReadsThePastBetweenRecordedPoints)
{
  CSweptValues values;
  EXPECT_FALSE(values.AddValue(0, 1)); // no ring yet
  values.SetCapacity(8);
  values.SetDefaultValue(-1);
  EXPECT_EQ(values.Evaluate(-1), -1);
  ASSERT_TRUE(values.AddValue(0, 0));
  EXPECT_EQ(values.Evaluate(-1), -1);
  EXPECT_EQ(values.Evaluate(0), 0);
  ASSERT_TRUE(values.AddValue(1, 10));
  ASSERT_TRUE(values.AddValue(2, 20));
  // A repeated time is refused, and the 20 stored for it stays.
  EXPECT_FALSE(values.AddValue(2, 30));
  struct Case
  {
    // The newest point is at 2, so -0.5 reads time 1.5, halfway from 10 to 20, and -1.75 reads
    // time 0.25. Times past the newest hold its value; -2.5 falls before the first point.
    double t, expected;
  } cases[] = {{0, 20}, {5, 20}, {-0.5, 15}, {-1, 10}, {-1.75, 2.5}, {-2, 0}, {-2.5, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(values.Evaluate(c.t), c.expected) << c.t;
  EXPECT_EQ(values.GetPointsPerSecond(), 1);
}

TEST(CSweptValues, HoldsAsManyPointsAsItsCapacity)
{
  // A capacity of 200 sits in a ring of 256, but the history holds 200.
  CSweptValues values;
  values.SetCapacity(200);
  for (int i = 0; i < 300; ++i)
    ASSERT_TRUE(values.AddValue(i * 0.05, i));
  EXPECT_EQ(values.GetPointsCount(), 200);
  // The last value is 299, so 200 points reach back to 100. One step further gives the default,
  // although the ring has slots beyond the capacity.
  EXPECT_DOUBLE_EQ(values.Evaluate(-199 * 0.05), 100);
  EXPECT_EQ(values.Evaluate(-200 * 0.05), 0);

  CSweptValues two;
  two.SetCapacity(2);
  two.AddValue(0, 1);
  two.AddValue(1, 2);
  two.AddValue(2, 3);
  EXPECT_EQ(two.GetPointsCount(), 2);
  EXPECT_EQ(two.Evaluate(-0.5), 2.5);
  EXPECT_EQ(two.Evaluate(-1.5), 0);
}

TEST(CSweptValues, SavesAndLoadsAndRefusesRingsThatDisagree)
{
  CSweptValues values;
  values.SetCapacity(4);
  values.SetDuration(3);
  for (int i = 0; i < 6; ++i)
    values.AddValue(i, i * i);
  CMemDataObject data;
  ASSERT_TRUE(values.SerializeTo(data));
  CSweptValues loaded;
  ASSERT_TRUE(loaded.DeSerializeFrom(data));
  // Steps of 0.25 are exact in binary, so the loop ends on 0. It starts at time 0, before the
  // oldest of the four kept points, so the default is compared too.
  for (double t = -5; t <= 0; t += 0.25)
    EXPECT_EQ(loaded.Evaluate(t), values.Evaluate(t)) << t;
  EXPECT_EQ(loaded.GetDuration(), 3);

  // Each row is mask, currentIndex and pointsCount for a saved ring of four: an index past the
  // end, a mask asking for eight slots, a negative index, more points than slots, and a mask to
  // which an int cannot add 1.
  const int bad[][3] = {{3, 5, 2}, {7, 0, 2}, {3, -2, 1}, {3, 1, 9}, {0x7fffffff, 1, 1}};
  for (const auto& b : bad)
  {
    CMemDataObject hostile;
    ASSERT_TRUE(values.SerializeTo(hostile));
    hostile.WriteInt("mask", b[0]);
    hostile.WriteInt("currentIndex", b[1]);
    hostile.WriteInt("pointsCount", b[2]);
    CSweptValues target;
    EXPECT_FALSE(target.DeSerializeFrom(hostile)) << b[0] << " " << b[1] << " " << b[2];
    EXPECT_EQ(target.Evaluate(-1), 0);
  }
  CMemDataObject wildRate;
  ASSERT_TRUE(values.SerializeTo(wildRate));
  // A saved rate that is far off must not change what is read: time 3.5 still lies between 9 and
  // 16.
  wildRate.WriteDouble("pointsPerSecond", 1e300);
  CSweptValues fast;
  ASSERT_TRUE(fast.DeSerializeFrom(wildRate));
  EXPECT_EQ(fast.Evaluate(-1.5), values.Evaluate(-1.5));
}

TEST(CSweptCurvesFunction, ReadsTheCurveAsItWas)
{
  CSweptCurvesFunction curves;
  curves.SetCapacity(4);
  // The argument is a temporary, yet later reads still use it, so the history has to keep its own
  // copy.
  ASSERT_TRUE(curves.AddCurve(CConstantFunction(1), 0));
  EXPECT_EQ(curves.Evaluate(-0.5, 3), 0);
  EXPECT_EQ(curves.Evaluate(0, 3), 1);
  ASSERT_TRUE(curves.AddCurve(FunctionsLibrary::IdentityInstance(), 1));
  EXPECT_EQ(curves.Evaluate(0, 3), 3);
  // Halfway between the constant 1 and the identity at 3: (1 + 3) / 2 = 2.
  EXPECT_EQ(curves.Evaluate(-0.5, 3), 2);
  curves.SetDefaultValue(CConstantFunction(7));
  EXPECT_EQ(curves.Evaluate(-2, 3), 7);

  CMemDataObject data;
  // The serializer records the type with the contents, so the load can create the object knowing
  // just its interface; the caller then owns the new object.
  ASSERT_TRUE(Korva::Serialization::CTypeSerializer(&curves).SerializeTo(data));
  IBinaryFunction* loaded = nullptr;
  ASSERT_TRUE(Korva::Serialization::TRuntimeDeSerializer<IBinaryFunction>(loaded).DeSerializeFrom(data));
  const std::unique_ptr<IBinaryFunction> owner(loaded);
  for (double t : {-3.0, -1.0, -0.25, 0.0})
    EXPECT_EQ(loaded->Evaluate(t, 3), curves.Evaluate(t, 3)) << t;
  const std::unique_ptr<IBinaryFunction> clone(curves.Clone());
  EXPECT_EQ(clone->Evaluate(-0.5, 3), 2);
}

TEST(CSweptCurvesFunction, RefusesSavedRingsWithMissingCurves)
{
  CSweptCurvesFunction curves;
  curves.SetCapacity(2);
  curves.AddCurve(CConstantFunction(1), 0);
  curves.AddCurve(CConstantFunction(2), 1);
  CMemDataObject data;
  ASSERT_TRUE(curves.SerializeTo(data));
  // The mask now claims four slots, but curves for two were saved.
  data.WriteInt("mask", 3);
  CSweptCurvesFunction loaded;
  EXPECT_FALSE(loaded.DeSerializeFrom(data));
  EXPECT_EQ(loaded.Evaluate(0, 0), 0);

  // A live entry saved as null would be read through null.
  CSweptCurvesFunction sparse;
  sparse.SetCapacity(4);
  sparse.AddCurve(CConstantFunction(1), 0);
  CMemDataObject sparseData;
  ASSERT_TRUE(sparse.SerializeTo(sparseData));
  // One curve was added, so a count of 3 takes in slots without a curve.
  sparseData.WriteInt("pointsCount", 3);
  EXPECT_FALSE(loaded.DeSerializeFrom(sparseData));
  EXPECT_EQ(loaded.Evaluate(-1, 0), 0);
}

TEST(SweptFunctions, AppendingValuesAndReadingAllocateNothing)
{
  CSweptValues values;
  values.SetCapacity(64);
  CSweptCurvesFunction curves;
  curves.SetCapacity(8);
  curves.AddCurve(CConstantFunction(1), 0);
  curves.AddCurve(CConstantFunction(2), 1);
  double sum = 0;
  // Counting starts after the rings are set up. The 500 additions wrap the ring of 64 several
  // times, so overwriting old points is covered too.
  Korva::Testing::CAllocationCounter counter;
  for (int i = 0; i < 500; ++i)
  {
    values.AddValue(i * 0.05, i);
    sum += values.Evaluate(-0.33) + curves.Evaluate(-0.5, 1);
  }
  EXPECT_EQ(counter.GetAllocations(), 0);
  EXPECT_GT(sum, 0);
}

} // namespace
