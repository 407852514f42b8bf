#pragma once

namespace Korva::Geometry {
// A rectangle of the drawing layer: origin and size, as the drawing library
// gives them (a size may be negative or zero).
template <typename T>
struct Rectangle
{
  T originX = 0;
  T originY = 0;
  T sizeX = 0;
  T sizeY = 0;

  constexpr bool operator==(const Rectangle& other) const = default;
};
} // namespace Korva::Geometry
