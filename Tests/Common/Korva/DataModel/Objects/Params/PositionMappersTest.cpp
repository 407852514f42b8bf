/*
 * Checks the mappers that turn a parameter's value into a position and back: linear, logarithmic
 * and through a pair of functions. Tables of cases fix the rounding by type, the behaviour at odd
 * ranges and the function pair that belongs to each response kind. Clones are compared with their
 * originals to show that they carry the same mapping.
 */
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/IFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Korva::DataModel::Objects {
namespace {
namespace FL = Math::FunctionsLibrary;

TEST(PositionMappers, LinearTableOfCases)
{
  // Positions are not clamped: 150 in 0..100 gives 1.5. Integers are rounded in both directions:
  // 0.47 of 10 is 4.7 and gives 5, while 2.5 becomes 3 first and then 0.3. A boolean at exactly
  // 0.5 is still 0. The empty range 5..5 gives position 0 and value 5, with no division by zero. A
  // range may run downwards, with 23 at position 0.
  struct
  {
    EParamType type;
    double min, max;
    bool toPosition; // else position to value
    double in, out;
  } cases[] = {
      {kReal, 0, 100, true, 25, 0.25},   {kReal, 0, 100, true, 150, 1.5},   {kReal, 0, 100, false, 0.5, 50},
      {kInteger, 0, 10, false, 0.47, 5}, {kInteger, 0, 10, true, 2.5, 0.3}, {kBoolean, 0, 1, false, 0.5, 0},
      {kBoolean, 0, 1, false, 0.51, 1},  {kTrigger, 0, 1, true, 0.7, 1},    {kReal, 5, 5, true, 5, 0},
      {kReal, 5, 5, false, 0.7, 5},      {kReal, 23, 0, false, 0, 23},      {kReal, 23, 0, false, 1, 0},
  };
  for (const auto& c : cases)
  {
    const CLinearPositionMapper mapper(c.type, c.min, c.max);
    const double out = c.toPosition ? mapper.ValueToPosition(c.in) : mapper.PositionToValue(c.in);
    EXPECT_NEAR(out, c.out, 1e-12) << c.type << " " << c.min << ".." << c.max << " " << c.in;
  }
  CLinearPositionMapper mapper(kReal, 0, 1);
  mapper.SetMax(10);
  EXPECT_EQ(mapper.PositionToValue(0.5), 5);
  const std::unique_ptr<IParamPositionMapper> clone(mapper.Clone());
  mapper.SetMax(20);
  // The clone took the range as it was, 0..10, so the later maximum of 20 does not reach it.
  EXPECT_EQ(clone->PositionToValue(0.5), 5);
}

TEST(PositionMappers, LogAndFunctionMappers)
{
  const CLogPositionMapper log(kReal, 20, 22000);
  EXPECT_NEAR(log.ValueToPosition(20), 0, 1e-15);
  EXPECT_NEAR(log.ValueToPosition(22000), 1, 1e-15);
  // The middle of a logarithmic range is the geometric mean of its ends, about 663.3 here, not the
  // arithmetic 11010.
  EXPECT_NEAR(log.PositionToValue(0.5), std::sqrt(20.0 * 22000.0), 1e-9);
  EXPECT_NEAR(log.PositionToValue(0.5), 663.3, 0.05);
  // The logarithm has no finite value at 0, so this range acts as a step: 0.999 still maps to 0,
  // and 1 maps to 1.
  const CLogPositionMapper fromZero(kReal, 0, 1);
  EXPECT_EQ(fromZero.ValueToPosition(1), 1);
  EXPECT_EQ(fromZero.ValueToPosition(0.999), 0);
  EXPECT_EQ(fromZero.PositionToValue(0.5), 0);
  EXPECT_EQ(fromZero.PositionToValue(1), 1);

  // The first function leads from position to value, the second is its inverse for the way back.
  const CFunctionPositionMapper function(kReal, FL::NormExp2Instance().Clone(), FL::NormLog2Instance().Clone(), 0, 20);
  // Ten additions of 0.1 end just below 1, so the loop takes in the upper end too.
  for (double p = 0; p <= 1.0; p += 0.1)
    EXPECT_NEAR(function.ValueToPosition(function.PositionToValue(p)), p, 1e-12);
  EXPECT_NEAR(function.PositionToValue(0.5), 20 * FL::NormExp2(0.5), 1e-12);
  const std::unique_ptr<IParamPositionMapper> clone(function.Clone());
  EXPECT_EQ(clone->PositionToValue(0.3), function.PositionToValue(0.3));
  // Null functions act as the identity, and the rounding to integers still applies.
  const CFunctionPositionMapper identity(kInteger, nullptr, nullptr, 0, 10);
  EXPECT_EQ(identity.PositionToValue(0.47), 5);
}

TEST(PositionMappers, ResponseFunctionsAndKeywords)
{
  // Kinds k and 12 - k hold the same pair swapped, for example 4 and 8 with square root and
  // square. Kinds 13 and -1 get the identity both ways, like 6 in the middle.
  struct
  {
    int kind;
    // References, because the test compares the addresses of the shared instances, not their
    // results.
    const Math::IFunction& toValue;
    const Math::IFunction& toPosition;
  } cases[] = {
      {0, FL::NormLog3Instance(), FL::NormExp3Instance()},  {1, FL::NormLog2Instance(), FL::NormExp2Instance()},
      {2, FL::NormLog1Instance(), FL::NormExp1Instance()},  {3, FL::IdentityInstance(), FL::IdentityInstance()},
      {4, FL::SquareRootInstance(), FL::SquareInstance()},  {5, FL::NormLogInstance(), FL::NormExpInstance()},
      {6, FL::IdentityInstance(), FL::IdentityInstance()},  {7, FL::NormExpInstance(), FL::NormLogInstance()},
      {8, FL::SquareInstance(), FL::SquareRootInstance()},  {9, FL::IdentityInstance(), FL::IdentityInstance()},
      {10, FL::NormExp1Instance(), FL::NormLog1Instance()}, {11, FL::NormExp2Instance(), FL::NormLog2Instance()},
      {12, FL::NormExp3Instance(), FL::NormLog3Instance()}, {13, FL::IdentityInstance(), FL::IdentityInstance()},
      {-1, FL::IdentityInstance(), FL::IdentityInstance()},
  };
  for (const auto& c : cases)
  {
    const Math::IFunction* toValue = nullptr;
    const Math::IFunction* toPosition = nullptr;
    GetResponseFunctions(c.kind, toValue, toPosition);
    EXPECT_EQ(toValue, &c.toValue) << c.kind;
    EXPECT_EQ(toPosition, &c.toPosition) << c.kind;
  }
  EXPECT_EQ(GetResponseKind("square_root"), 4);
  EXPECT_EQ(GetResponseKind("exp3"), 12);
  EXPECT_EQ(GetResponseKind("log"), 5);
  // Keywords are case-sensitive. One that is not recognised, or null, gives kind 6, the identity.
  EXPECT_EQ(GetResponseKind("Log"), 6);
  EXPECT_EQ(GetResponseKind(nullptr), 6);
}
} // namespace
} // namespace Korva::DataModel::Objects
