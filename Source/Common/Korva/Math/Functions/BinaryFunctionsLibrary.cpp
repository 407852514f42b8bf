/*
 * Implements arithmetic, comparison, logic and bit operations on two doubles and gives most of
 * them a shared function object. The plain functions keep no state and can be called directly. The
 * macro near the end adds accessors returning a const TBinaryFunction bound to one operation at
 * compile time, so code written against IBinaryFunction reaches the same arithmetic. Module,
 * Distance and the three-argument NormalizeToRange get no accessor here.
 */
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"

#include "Korva/Math/Functions/TBinaryFunction.h"

#include <cmath>
#include <cstdint>

namespace Korva::Math::FunctionsLibrary {

double Average(double x, double y) { return (x + y) * 0.5; }
// The strict test makes argument order matter for NaN: Max(3, NaN) is 3, but Max(NaN, 3) is NaN.
// Min works the same way.
double Max(double x, double y) { return y > x ? y : x; }
double Min(double x, double y) { return y < x ? y : x; }
double Sum(double x, double y) { return x + y; }
double Difference(double x, double y) { return x - y; }
double Product(double x, double y) { return x * y; }
double Power(double x, double y) { return std::pow(x, y); }
double Division(double x, double y) { return x / y; }
double Module(double x, double y) { return std::sqrt(x * x + y * y); }
double Distance(double x, double y) { return std::fabs(x - y); }
// The comparison is exact, with no tolerance: Equality(0.1 + 0.2, 0.3) gives 0.
double Equality(double x, double y) { return x == y ? 1.0 : 0.0; }
double NotEqual(double x, double y) { return x != y ? 1.0 : 0.0; }
double LowerThan(double x, double y) { return x < y ? 1.0 : 0.0; }
double LowerThanEqual(double x, double y) { return x <= y ? 1.0 : 0.0; }
double GreaterThan(double x, double y) { return x > y ? 1.0 : 0.0; }
double GreaterThanEqual(double x, double y) { return x >= y ? 1.0 : 0.0; }
double And(double x, double y) { return (x != 0.0 && y != 0.0) ? 1.0 : 0.0; }
double Or(double x, double y) { return (x != 0.0 || y != 0.0) ? 1.0 : 0.0; }
// Modulo(-7, 3) is -1, not 2.
double Modulo(double x, double y) { return std::fmod(x, y); }
double X(double x, double) { return x; }
double Y(double, double y) { return y; }

double BitValue(double x, double y)
{
  // The range tests come first: converting NaN or an out-of-range double to an
  // integer is undefined.
  if (!(y >= 0.0 && y < 64.0) || !(x > -9223372036854775808.0 && x < 9223372036854775808.0))
    return 0.0;
  // Going through the signed type first turns a negative x into its two's complement pattern: -1
  // sets all 64 bits, so BitValue(-1, 63) is 1.
  const auto bits = static_cast<uint64_t>(static_cast<int64_t>(x));
  // The fraction of y is dropped, so 2.9 tests bit 2.
  const int bit = static_cast<int>(y);
  return ((bits >> bit) & 1u) != 0 ? 1.0 : 0.0;
}

double NormalizeToRange(double x, double low, double high)
{
  // Nothing is clamped: with the range 0 to 10, 5 gives 0.5 and 15 gives 1.5. A reversed range
  // works too: 2 in 10 to 0 is -8 / -10 = 0.8.
  const double offset = x - low;
  return high == low ? offset : offset / (high - low);
}

// The function-local static is built on the first call, so the accessor also works from another
// file's static initialisation.
#define KORVA_MATH_SHARED_BINARY_INSTANCE(Member)                                                                      \
  const IBinaryFunction& Member##Instance()                                                                            \
  {                                                                                                                    \
    static const TBinaryFunction<&Member> instance;                                                                    \
    return instance;                                                                                                   \
  }

KORVA_MATH_SHARED_BINARY_INSTANCE(Average)
KORVA_MATH_SHARED_BINARY_INSTANCE(Max)
KORVA_MATH_SHARED_BINARY_INSTANCE(Min)
KORVA_MATH_SHARED_BINARY_INSTANCE(Sum)
KORVA_MATH_SHARED_BINARY_INSTANCE(Difference)
KORVA_MATH_SHARED_BINARY_INSTANCE(Product)
KORVA_MATH_SHARED_BINARY_INSTANCE(Power)
KORVA_MATH_SHARED_BINARY_INSTANCE(Division)
KORVA_MATH_SHARED_BINARY_INSTANCE(Equality)
KORVA_MATH_SHARED_BINARY_INSTANCE(NotEqual)
KORVA_MATH_SHARED_BINARY_INSTANCE(LowerThan)
KORVA_MATH_SHARED_BINARY_INSTANCE(LowerThanEqual)
KORVA_MATH_SHARED_BINARY_INSTANCE(GreaterThan)
KORVA_MATH_SHARED_BINARY_INSTANCE(GreaterThanEqual)
KORVA_MATH_SHARED_BINARY_INSTANCE(And)
KORVA_MATH_SHARED_BINARY_INSTANCE(Or)
KORVA_MATH_SHARED_BINARY_INSTANCE(Modulo)
KORVA_MATH_SHARED_BINARY_INSTANCE(X)
KORVA_MATH_SHARED_BINARY_INSTANCE(Y)
KORVA_MATH_SHARED_BINARY_INSTANCE(BitValue)

#undef KORVA_MATH_SHARED_BINARY_INSTANCE

} // namespace Korva::Math::FunctionsLibrary
