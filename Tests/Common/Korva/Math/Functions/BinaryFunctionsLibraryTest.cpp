/*
 * Tests the library of two-argument functions at three levels: the plain functions called through
 * pointers, the shared instances that wrap them as IBinaryFunction, and the objects made from a
 * class id by the object factory. The last level is also what loading relies on, because saved
 * data names the class and the reader creates it from that name. Much of the value table deals
 * with NaN, signed zeros, infinities and out-of-range bit numbers, where a harmless-looking
 * rewrite of a function would change results.
 */
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Math/Functions/TBinaryFunction.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace Korva::Math {
namespace {
namespace FL = FunctionsLibrary;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Stricter than == on zeros, since 0 and -0 compare equal there, and looser on NaN, which never
// equals itself. Two NaNs match whatever their sign or payload.
bool SameBits(double a, double b)
{
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

TEST(BinaryFunctionsLibrary, ValuesOfTheMembers)
{
  // Argument order matters in the edge cases. Max and Min keep x unless y is strictly better, so
  // Max(1, NaN) is 1 but Max(NaN, 1) is NaN, and Max(-0, 0) stays -0. Swapping the operands or
  // using another comparison would break these rows. Modulo takes the sign of x: -7.5 is -3*2 -
  // 1.5, hence -1.5.
  struct Case
  {
    const char* name;
    BinaryOperation op;
    // Comparisons and logic return 1 or 0; NaN counts as true and -0 as false. BitValue drops
    // fractions first, so (4, 2.7) tests bit 2 of 4 and gives 1. A bit number outside 0 to 63, a
    // NaN, or an x as large as 1e300 gives 0 instead of reaching a shift or conversion that C++
    // leaves undefined.
    double x, y, expected;
  } cases[] = {
      {"Average", &FL::Average, 1, 2, 1.5},
      {"Module", &FL::Module, 3, 4, 5},
      {"Distance", &FL::Distance, 2, 5, 3},
      {"Difference", &FL::Difference, 2, 5, -3},
      {"Division 1/0", &FL::Division, 1, 0, kInf},
      {"Division 0/0", &FL::Division, 0, 0, kNaN},
      {"Modulo 7.5 % 2", &FL::Modulo, 7.5, 2, 1.5},
      {"Modulo -7.5 % 2", &FL::Modulo, -7.5, 2, -1.5},
      {"Modulo by 0", &FL::Modulo, 1, 0, kNaN},
      {"Max(1, NaN)", &FL::Max, 1, kNaN, 1},
      {"Max(NaN, 1)", &FL::Max, kNaN, 1, kNaN},
      {"Max(0, -0)", &FL::Max, 0.0, -0.0, 0.0},
      {"Max(-0, 0)", &FL::Max, -0.0, 0.0, -0.0},
      {"Min(0, -0)", &FL::Min, 0.0, -0.0, 0.0},
      {"Min(-0, 0)", &FL::Min, -0.0, 0.0, -0.0},
      {"Min(3, 2)", &FL::Min, 3, 2, 2},
      {"Power(2, 10)", &FL::Power, 2, 10, 1024},
      {"Power(-8, 1/3)", &FL::Power, -8, 1.0 / 3.0, kNaN},
      {"NotEqual(NaN, NaN)", &FL::NotEqual, kNaN, kNaN, 1},
      {"Equality(NaN, NaN)", &FL::Equality, kNaN, kNaN, 0},
      {"Equality(0, -0)", &FL::Equality, 0.0, -0.0, 1},
      {"LowerThan(1, 2)", &FL::LowerThan, 1, 2, 1},
      {"LowerThan(NaN, 2)", &FL::LowerThan, kNaN, 2, 0},
      {"LowerThanEqual(2, 2)", &FL::LowerThanEqual, 2, 2, 1},
      {"GreaterThan(3, 2)", &FL::GreaterThan, 3, 2, 1},
      {"GreaterThanEqual(1, 2)", &FL::GreaterThanEqual, 1, 2, 0},
      {"GreaterThanEqual(NaN, NaN)", &FL::GreaterThanEqual, kNaN, kNaN, 0},
      {"And(NaN, 1)", &FL::And, kNaN, 1, 1},
      {"And(1, -0)", &FL::And, 1, -0.0, 0},
      {"Or(0, -0)", &FL::Or, 0.0, -0.0, 0},
      {"Or(0, 3)", &FL::Or, 0, 3, 1},
      {"X(3, 4)", &FL::X, 3, 4, 3},
      {"Y(3, 4)", &FL::Y, 3, 4, 4},
      // The bit test reads y as a bit number, 0 the lowest.
      {"BitValue(5, 0)", &FL::BitValue, 5, 0, 1},
      {"BitValue(5, 1)", &FL::BitValue, 5, 1, 0},
      {"BitValue(5, 2)", &FL::BitValue, 5, 2, 1},
      {"BitValue(5.9, 0)", &FL::BitValue, 5.9, 0, 1},
      {"BitValue(4, 2.7)", &FL::BitValue, 4, 2.7, 1},
      {"BitValue(-1, 63)", &FL::BitValue, -1, 63, 1},
      {"BitValue(2^40, 40)", &FL::BitValue, std::ldexp(1.0, 40), 40, 1},
      {"BitValue(1, 64)", &FL::BitValue, 1, 64, 0},
      {"BitValue(1, -1)", &FL::BitValue, 1, -1, 0},
      {"BitValue(NaN, 0)", &FL::BitValue, kNaN, 0, 0},
      {"BitValue(1, NaN)", &FL::BitValue, 1, kNaN, 0},
      {"BitValue(1e300, 0)", &FL::BitValue, 1e300, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SameBits(c.op(c.x, c.y), c.expected)) << c.name << " gave " << c.op(c.x, c.y);

  // The offset from the lower bound is divided by the width: (5-0)/10 = 0.5.
  EXPECT_EQ(FL::NormalizeToRange(5, 0, 10), 0.5);
  // With a width of zero there is no division and the plain offset remains: 5-2 = 3.
  EXPECT_EQ(FL::NormalizeToRange(5, 2, 2), 3);
}

TEST(BinaryFunctionsLibrary, SharedInstancesEvaluateTheirMemberAndCloneApart)
{
  const IBinaryFunction& average = FL::AverageInstance();
  // Repeated calls return the same object, so callers must not delete it; whoever needs one to own
  // takes a clone.
  EXPECT_EQ(&average, &FL::AverageInstance());
  EXPECT_EQ(average.Evaluate(1, 2), 1.5);
  const std::unique_ptr<IBinaryFunction> clone(average.Clone());
  EXPECT_NE(clone.get(), &average);
  // Spelled out instead of taken from GetClassId, so that an accidental change of the id fails
  // here. Data saved under the old id would no longer find its class.
  EXPECT_STREQ(clone->GetTypeId(), "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}");
  EXPECT_EQ(FL::BitValueInstance().Evaluate(2, 1), 1);
  EXPECT_EQ(FL::YInstance().Evaluate(3, 4), 4);
}

TEST(BinaryFunctionsLibrary, EveryMemberIsCreatedByItsClassIdOnlyAsABinaryFunction)
{
  // A function added to the library needs its id added here by hand, or its registration goes
  // untested.
  const char* ids[] = {
      TBinaryFunction<&FL::Average>::GetClassId(),    TBinaryFunction<&FL::Max>::GetClassId(),
      TBinaryFunction<&FL::Min>::GetClassId(),        TBinaryFunction<&FL::Sum>::GetClassId(),
      TBinaryFunction<&FL::Difference>::GetClassId(), TBinaryFunction<&FL::Product>::GetClassId(),
      TBinaryFunction<&FL::Power>::GetClassId(),      TBinaryFunction<&FL::Division>::GetClassId(),
      TBinaryFunction<&FL::Module>::GetClassId(),     TBinaryFunction<&FL::Distance>::GetClassId(),
      TBinaryFunction<&FL::Equality>::GetClassId(),   TBinaryFunction<&FL::NotEqual>::GetClassId(),
      TBinaryFunction<&FL::LowerThan>::GetClassId(),  TBinaryFunction<&FL::LowerThanEqual>::GetClassId(),
      TBinaryFunction<&FL::GreaterThan>::GetClassId(), TBinaryFunction<&FL::GreaterThanEqual>::GetClassId(),
      TBinaryFunction<&FL::And>::GetClassId(),        TBinaryFunction<&FL::Or>::GetClassId(),
      TBinaryFunction<&FL::Modulo>::GetClassId(),     TBinaryFunction<&FL::X>::GetClassId(),
      TBinaryFunction<&FL::Y>::GetClassId(),          TBinaryFunction<&FL::BitValue>::GetClassId(),
  };
  for (const char* id : ids)
  {
    // The interface named in the cast must match the id passed to CreateObject. The caller owns
    // the result.
    std::unique_ptr<IBinaryFunction> made(
        static_cast<IBinaryFunction*>(Runtime::CreateObject(id, IBinaryFunction::GetInterfaceId())));
    ASSERT_NE(made, nullptr) << id;
    // Catches an id that is registered but creates some other class.
    EXPECT_STREQ(made->GetTypeId(), id);
    // Asking for the wrong interface must yield null, not an object that a caller would then cast
    // wrongly.
    EXPECT_EQ(Runtime::CreateObject(id, IFunction::GetInterfaceId()), nullptr) << id;
  }
  // The binary sum's id is not the multi-input sum's.
  EXPECT_EQ(Runtime::CreateObject("{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", IFunction::GetInterfaceId()), nullptr);
}

TEST(BinaryFunctionsLibrary, SavesAnEmptyContentAndLoadsByClassId)
{
  Serialization::CMemDataObject data;
  // The function has no state, so its class id alone is enough to restore it.
  const TBinaryFunction<&FL::Power> power;
  ASSERT_TRUE(Serialization::CTypeSerializer(&power).SerializeTo(data));
  IBinaryFunction* loaded = nullptr;
  // The reader creates the object and stores it in loaded, which the test must then delete; hence
  // the owner right after.
  ASSERT_TRUE(Serialization::TRuntimeDeSerializer<IBinaryFunction>(loaded).DeSerializeFrom(data));
  const std::unique_ptr<IBinaryFunction> owner(loaded);
  EXPECT_EQ(loaded->Evaluate(2, 3), 8);
  // The three entries are the null flag, the type and the content, which is written even though it
  // is empty.
  EXPECT_EQ(data.GetCount(), 3);
}

} // namespace
} // namespace Korva::Math
