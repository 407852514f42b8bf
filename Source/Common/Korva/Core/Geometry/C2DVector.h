#pragma once

namespace Korva::Core {

// An offset in integer pixels (y grows downwards).
class C2DVector
{
public:
  constexpr C2DVector() = default;
  constexpr C2DVector(int x, int y) : x(x), y(y) {}

  constexpr int GetX() const { return x; }
  constexpr int GetY() const { return y; }
  constexpr void SetX(int value) { x = value; }
  constexpr void SetY(int value) { y = value; }

  constexpr C2DVector operator-() const { return C2DVector(-x, -y); }
  constexpr bool operator==(const C2DVector& other) const = default;

  int x = 0;
  int y = 0;
};

} // namespace Korva::Core
