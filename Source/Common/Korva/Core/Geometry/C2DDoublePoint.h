#pragma once

namespace Korva::Core {

// A position with fractional coordinates (layout origins, drawing).
class C2DDoublePoint
{
public:
  constexpr C2DDoublePoint() = default;
  constexpr C2DDoublePoint(double x, double y) : x(x), y(y) {}

  constexpr bool operator==(const C2DDoublePoint& other) const = default;

  double x = 0.0;
  double y = 0.0;
};

} // namespace Korva::Core
