/*
 * Guards the numbers that layout works with: Round and Truncate share one clamp into int, and both
 * size conversions pass each component through Round.
 */
#include "Korva/Layout/LayoutArithmetic.h"

#include <climits>
#include <cmath>

namespace Korva::Layout {
namespace {
int ClampedToInt(double value)
{
  if (std::isnan(value))
    return 0;
  // Both limits are exact as doubles, so only values strictly between them reach the cast, which
  // is undefined outside int's range.
  if (value >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (value <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(value);
}
} // namespace

int Round(double value)
{
  // The cast drops the fraction, so 2.5 becomes 3.0 and gives 3, and -2.5 gives -3.
  return ClampedToInt(value >= 0.0 ? value + 0.5 : value - 0.5);
}

int Truncate(double value)
{
  return ClampedToInt(value);
}

int SaturatedSum(std::int64_t sum)
{
  return sum >= INT_MAX ? INT_MAX : (sum <= INT_MIN ? INT_MIN : static_cast<int>(sum));
}

double SanitizedFlex(double flex)
{
  return std::isfinite(flex) && flex > 0.0 ? flex : 0.0;
}

double SanitizedScaling(double scaling)
{
  return std::isfinite(scaling) ? scaling : 1.0;
}

double SanitizedRelativeSize(double size)
{
  return std::isfinite(size) ? size : -1.0;
}

int InternalStart(int alignment, int outer, int content)
{
  if (outer == content)
    return 0;
  if (alignment == 2)
    return outer - content;
  if (alignment == 1)
    return (outer - content) / 2;
  return 0;
}

Core::C2DSize ScaledSize(const Core::C2DSize& size, double factor)
{
  return Core::C2DSize(Round(size.width * factor), Round(size.height * factor));
}

Core::C2DSize UnscaledSize(const Core::C2DSize& size, double scaling)
{
  // The negated test also catches NaN, which scaling <= 0.0 would let through.
  if (!(scaling > 0.0))
    return Core::C2DSize(0, 0);
  return ScaledSize(size, 1.0 / scaling);
}

} // namespace Korva::Layout
