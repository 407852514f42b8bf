#pragma once

namespace Korva::Math {
class IFunction;

// The scalar operations of one variable. Each is pure, keeps no state and never
// fails: results follow IEEE arithmetic and the maths library except where a
// member says otherwise. TFunction<&FunctionsLibrary::X> turns a member into a
// stateless function object with a class id of its own; the XInstance
// accessors return one shared instance of it, made on first use (thread-safe),
// never owned by a holder and never deleted.
namespace FunctionsLibrary {
double Identity(double x);
double Negate(double x);
double Square(double x);
// √(max(x, 0)): a negative x or NaN gives 0.
double SquareRoot(double x);
// x · |x|; NaN counts as negative.
double SignedSquare(double x);
// √|x| carrying the sign of x; NaN counts as negative.
double SignedSquareRoot(double x);
// [0, 1] onto [0, 1], symmetric about (0.5, 0.5): flat at the middle.
double NormSymSquare(double x);
// The inverse of NormSymSquare on [0, 1]: steep at the middle.
double NormSymSquareRoot(double x);
double Exp(double x);
double Log(double x);
// The normalised response curves ((k + 1)^x − 1) / k and their inverses
// ln(k·y + 1) / ln(k + 1), for k = 1 (NormExp, NormLog), 10 (…1), 100 (…2)
// and 1000 (…3), computed with stored logarithm constants.
double NormExp(double x);
double NormLog(double x);
double NormExp1(double x);
double NormLog1(double x);
double NormExp2(double x);
double NormLog2(double x);
double NormExp3(double x);
double NormLog3(double x);
// 20 · log10 x, without a lower bound.
double TodB(double x);
// 10^(x / 20), computed as pow(10, x · 0.05).
double FromdB(double x);
// 1 when x is 0 (or −0), else 0; NaN gives 0.
double Not(double x);
double Cos(double x);
double Sin(double x);
double Tan(double x);
double Cosh(double x);
double Sinh(double x);
double Tanh(double x);
double Floor(double x);
double Ceil(double x);
// Halves away from zero, through a 32-bit integer: NaN and sums that do not fit
// give −2147483648.
double Round(double x);
double Abs(double x);

const IFunction& IdentityInstance();
const IFunction& NegateInstance();
const IFunction& SquareInstance();
const IFunction& SquareRootInstance();
const IFunction& NormSymSquareInstance();
const IFunction& NormSymSquareRootInstance();
const IFunction& ExpInstance();
const IFunction& LogInstance();
const IFunction& NormExpInstance();
const IFunction& NormLogInstance();
const IFunction& NormExp1Instance();
const IFunction& NormLog1Instance();
const IFunction& NormExp2Instance();
const IFunction& NormLog2Instance();
const IFunction& NormExp3Instance();
const IFunction& NormLog3Instance();
const IFunction& TodBInstance();
const IFunction& NotInstance();
const IFunction& CosInstance();
const IFunction& SinInstance();
const IFunction& TanInstance();
const IFunction& CoshInstance();
const IFunction& SinhInstance();
const IFunction& TanhInstance();
const IFunction& FloorInstance();
const IFunction& CeilInstance();
const IFunction& RoundInstance();
const IFunction& AbsInstance();
} // namespace FunctionsLibrary
} // namespace Korva::Math
