/*
 * Implements the one-variable operations and the shared function objects for most of them. Many
 * pass straight to the maths library; the others are signed powers, curves that map 0 to 0 and 1
 * to 1, decibel conversions and a rounding with a guarded integer conversion. The functions depend
 * only on their argument and on the constants at the top. The macro at the end wraps a function in
 * a TFunction object, so callers holding an IFunction run the same code.
 */
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include "Korva/Math/Functions/TFunction.h"

#include <cmath>
#include <cstdint>

namespace Korva::Math::FunctionsLibrary {
namespace {
// 1 for 0 and positive values, −1 for negative values and NaN.
double SignOf(double value)
{
  // Negative zero also passes the test and gives 1.
  return value >= 0.0 ? 1.0 : -1.0;
}

// The stored logarithm constants of the normalised response curves:
// ln(k + 1) and 1 / ln(k + 1) for k = 1, 10, 100 and 1000.
constexpr double kLn2 = 0.6931471805599453;
// The inverses are stored so that the logarithm curves multiply instead of dividing. Each pair
// must stay reciprocal, or a curve and its inverse no longer undo each other.
constexpr double kInvLn2 = 1.4426950408889634;
constexpr double kLn11 = 2.3978952727983707;
constexpr double kInvLn11 = 0.4170323914242463;
constexpr double kLn101 = 4.61512051684126;
constexpr double kInvLn101 = 0.21667906533553166;
constexpr double kLn1001 = 6.90875477931522;
constexpr double kInvLn1001 = 0.1447438839476537;
} // namespace

double Identity(double x)
{
  return x;
}
double Negate(double x)
{
  return -x;
}
double Square(double x)
{
  return x * x;
}
double SquareRoot(double x)
{
  return x > 0.0 ? std::sqrt(x) : 0.0; // also 0 for NaN
}
double SignedSquare(double x)
{
  // SignedSquare(-3) is 9 · -1 = -9.
  return (x * x) * SignOf(x);
}
double SignedSquareRoot(double x)
{
  const double s = SignOf(x);
  // Multiplying by the sign makes the operand non-negative before the root and restores the sign
  // afterwards: -9 becomes 9, then 3, then -3.
  return std::sqrt(x * s) * s;
}
double NormSymSquare(double x)
{
  const double u = x - 0.5;
  // The factor 2 stretches the largest square, 0.25, back to 0.5. For x = 0.75, u is 0.25 and the
  // result is 0.0625 · 2 + 0.5 = 0.625.
  return ((u * u) * SignOf(u)) * 2.0 + 0.5;
}
double NormSymSquareRoot(double x)
{
  // This is (x - 0.5) / 2 multiplied out, undoing the offset and the factor of NormSymSquare:
  // 0.625 gives 0.0625, whose root 0.25 leads back to 0.75.
  const double u = x * 0.5 - 0.25;
  const double s = SignOf(u);
  return std::sqrt(u * s) * s + 0.5;
}
double Exp(double x)
{
  return std::exp(x);
}
double Log(double x)
{
  return std::log(x);
}
double NormExp(double x)
{
  return std::exp(x * kLn2) - 1.0;
}
double NormLog(double x)
{
  // An x of -1 gives minus infinity and anything lower gives NaN. The other logarithm curves reach
  // that limit sooner, near -1 / k.
  return std::log(x + 1.0) * kInvLn2;
}
double NormExp1(double x)
{
  // The factor 0.1 is 1 / k for k = 10. At x = 1 this is 11 · 0.1 - 0.1 = 1; at 0.5 it is about
  // 0.232.
  return std::exp(x * kLn11) * 0.1 - 0.1;
}
double NormLog1(double x)
{
  return std::log(x * 10.0 + 1.0) * kInvLn11;
}
double NormExp2(double x)
{
  return std::exp(x * kLn101) * 0.01 - 0.01;
}
double NormLog2(double x)
{
  return std::log(x * 100.0 + 1.0) * kInvLn101;
}
double NormExp3(double x)
{
  return std::exp(x * kLn1001) * 0.001 - 0.001;
}
double NormLog3(double x)
{
  return std::log(x * 1000.0 + 1.0) * kInvLn1001;
}
double TodB(double x)
{
  // 0.1 gives -20, 0 gives minus infinity and a negative x gives NaN.
  return std::log10(x) * 20.0;
}
double FromdB(double x)
{
  return std::pow(10.0, x * 0.05);
}
double Not(double x)
{
  return x == 0.0 ? 1.0 : 0.0; // NaN compares unequal: 0
}
double Cos(double x)
{
  return std::cos(x);
}
double Sin(double x)
{
  return std::sin(x);
}
double Tan(double x)
{
  return std::tan(x);
}
double Cosh(double x)
{
  return std::cosh(x);
}
double Sinh(double x)
{
  return std::sinh(x);
}
double Tanh(double x)
{
  return std::tanh(x);
}
double Floor(double x)
{
  return std::floor(x);
}
double Ceil(double x)
{
  return std::ceil(x);
}
double Round(double x)
{
  // Moving half a unit away from zero lets the truncation below do the rounding: 2.5 becomes 3.0
  // and gives 3, -2.5 becomes -3.0 and gives -3, 2.4 becomes 2.9 and gives 2.
  const double sum = x > 0.0 ? x + 0.5 : x - 0.5;
  // The truncation is done only where it is defined; NaN fails both tests.
  constexpr double kLimit = 2147483648.0;
  // The lower bound lies one further out because truncation goes toward zero: a sum of
  // -2147483648.5 still becomes -2147483648, which fits, whereas 2147483648 does not.
  if (!(sum > -kLimit - 1.0 && sum < kLimit))
    return static_cast<double>(INT32_MIN);
  return static_cast<double>(static_cast<int32_t>(sum));
}
double Abs(double x)
{
  return std::fabs(x);
}

// The function address is a template argument, so each accessor has an object of a distinct type
// and returns that same object on every call.
#define KORVA_MATH_SHARED_INSTANCE(Member)                                                                             \
  const IFunction& Member##Instance()                                                                                  \
  {                                                                                                                    \
    static const TFunction<&Member> instance;                                                                          \
    return instance;                                                                                                   \
  }

// SignedSquare, SignedSquareRoot and FromdB have no accessor in this list; they are available as
// plain functions and through TFunction.
KORVA_MATH_SHARED_INSTANCE(Identity)
KORVA_MATH_SHARED_INSTANCE(Negate)
KORVA_MATH_SHARED_INSTANCE(Square)
KORVA_MATH_SHARED_INSTANCE(SquareRoot)
KORVA_MATH_SHARED_INSTANCE(NormSymSquare)
KORVA_MATH_SHARED_INSTANCE(NormSymSquareRoot)
KORVA_MATH_SHARED_INSTANCE(Exp)
KORVA_MATH_SHARED_INSTANCE(Log)
KORVA_MATH_SHARED_INSTANCE(NormExp)
KORVA_MATH_SHARED_INSTANCE(NormLog)
KORVA_MATH_SHARED_INSTANCE(NormExp1)
KORVA_MATH_SHARED_INSTANCE(NormLog1)
KORVA_MATH_SHARED_INSTANCE(NormExp2)
KORVA_MATH_SHARED_INSTANCE(NormLog2)
KORVA_MATH_SHARED_INSTANCE(NormExp3)
KORVA_MATH_SHARED_INSTANCE(NormLog3)
KORVA_MATH_SHARED_INSTANCE(TodB)
KORVA_MATH_SHARED_INSTANCE(Not)
KORVA_MATH_SHARED_INSTANCE(Cos)
KORVA_MATH_SHARED_INSTANCE(Sin)
KORVA_MATH_SHARED_INSTANCE(Tan)
KORVA_MATH_SHARED_INSTANCE(Cosh)
KORVA_MATH_SHARED_INSTANCE(Sinh)
KORVA_MATH_SHARED_INSTANCE(Tanh)
KORVA_MATH_SHARED_INSTANCE(Floor)
KORVA_MATH_SHARED_INSTANCE(Ceil)
KORVA_MATH_SHARED_INSTANCE(Round)
KORVA_MATH_SHARED_INSTANCE(Abs)

#undef KORVA_MATH_SHARED_INSTANCE
} // namespace Korva::Math::FunctionsLibrary
