#pragma once

namespace Korva::Math {
// A function of one variable, reduced to its evaluation.
class IBaseFunction
{
public:
  // No domain is checked: what the arithmetic gives (infinities, NaN) is
  // returned as is.
  virtual double Evaluate(double x) const = 0;
  virtual ~IBaseFunction() = default;
};
} // namespace Korva::Math
