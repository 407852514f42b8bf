#pragma once

namespace Korva::Math {
class IBinaryFunction;

// The scalar operations of two variables (x is the first argument, y the
// second). Each is pure and never fails; comparisons and logic give exactly 1
// or 0. TBinaryFunction<&FunctionsLibrary::X> turns a member into a stateless
// function object; the XInstance accessors return its one shared instance,
// made on first use (thread-safe) and never deleted.
namespace FunctionsLibrary {

// (x + y) · 0.5
double Average(double x, double y);
// y when y > x, else x: ties and any NaN give x.
double Max(double x, double y);
// y when y < x, else x: ties and any NaN give x.
double Min(double x, double y);
double Sum(double x, double y);
double Difference(double x, double y);
double Product(double x, double y);
double Power(double x, double y);
// No guard: y = 0 gives an infinity or NaN.
double Division(double x, double y);
// √(x · x + y · y), the length of the vector (x, y).
double Module(double x, double y);
// |x − y|
double Distance(double x, double y);
// Ordered comparisons: a NaN argument gives 0, except NotEqual, which gives 1.
double Equality(double x, double y);
double NotEqual(double x, double y);
double LowerThan(double x, double y);
double LowerThanEqual(double x, double y);
double GreaterThan(double x, double y);
double GreaterThanEqual(double x, double y);
// Each argument counts as true when it differs from 0 (NaN is true, −0 false).
double And(double x, double y);
double Or(double x, double y);
// fmod: the remainder has the sign of x; y = 0 gives NaN.
double Modulo(double x, double y);
double X(double x, double y);
double Y(double x, double y);
// Bit y of x: 1 when bit number y (0 the lowest) of x truncated toward zero to
// a 64-bit integer is set, else 0. bitvalue(5, 0) = 1, bitvalue(5, 1) = 0. A
// bit number outside 0 ... 63, a NaN and an x outside the 64-bit range give 0.
double BitValue(double x, double y);

// (x − low) / (high − low), or x − low itself when high equals low.
double NormalizeToRange(double x, double low, double high);

const IBinaryFunction& AverageInstance();
const IBinaryFunction& MaxInstance();
const IBinaryFunction& MinInstance();
const IBinaryFunction& SumInstance();
const IBinaryFunction& DifferenceInstance();
const IBinaryFunction& ProductInstance();
const IBinaryFunction& PowerInstance();
const IBinaryFunction& DivisionInstance();
const IBinaryFunction& EqualityInstance();
const IBinaryFunction& NotEqualInstance();
const IBinaryFunction& LowerThanInstance();
const IBinaryFunction& LowerThanEqualInstance();
const IBinaryFunction& GreaterThanInstance();
const IBinaryFunction& GreaterThanEqualInstance();
const IBinaryFunction& AndInstance();
const IBinaryFunction& OrInstance();
const IBinaryFunction& ModuloInstance();
const IBinaryFunction& XInstance();
const IBinaryFunction& YInstance();
const IBinaryFunction& BitValueInstance();

} // namespace FunctionsLibrary
} // namespace Korva::Math
