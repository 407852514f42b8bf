#pragma once

#include "Korva/Core/Geometry/C2DVector.h"

namespace Korva::Core {

class C2DRectangle;

// A position in integer pixels; y grows downwards.
class C2DPoint
{
public:
  constexpr C2DPoint() = default;
  constexpr C2DPoint(int x, int y) : x(x), y(y) {}

  constexpr int GetX() const { return x; }
  constexpr int GetY() const { return y; }
  constexpr void SetX(int value) { x = value; }
  constexpr void SetY(int value) { y = value; }

  constexpr C2DPoint& operator+=(const C2DPoint& other)
  {
    x += other.x;
    y += other.y;
    return *this;
  }
  constexpr C2DPoint& operator+=(const C2DVector& offset)
  {
    x += offset.x;
    y += offset.y;
    return *this;
  }
  // Makes a point local to another origin.
  constexpr C2DPoint& operator-=(const C2DPoint& origin)
  {
    x -= origin.x;
    y -= origin.y;
    return *this;
  }
  constexpr C2DPoint operator-(const C2DPoint& origin) const { return C2DPoint(x - origin.x, y - origin.y); }

  constexpr bool operator==(const C2DPoint& other) const = default;

  // Rectangles are half-open: the right column and bottom row are outside.
  bool IsInRectangle(const C2DRectangle& rectangle) const;

  int x = 0;
  int y = 0;
};

} // namespace Korva::Core
