#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Geometry/C2DVector.h"

namespace Korva::Core {

// A half-open rectangle of integer pixels: x runs from position.x (inclusive)
// to position.x + width (exclusive), likewise y. A width or height of 0 or
// less makes it empty. Edges are computed in 64 bits, so rectangles near the
// ends of the int range do not overflow.
class C2DRectangle
{
public:
  constexpr C2DRectangle() = default;
  constexpr C2DRectangle(const C2DPoint& position, const C2DSize& size) : position(position), size(size) {}
  // From two inclusive corners: (1, 1)-(1, 1) is one pixel.
  constexpr C2DRectangle(const C2DPoint& first, const C2DPoint& last)
      : position(first), size(last.x - first.x + 1, last.y - first.y + 1)
  {}
  constexpr C2DRectangle(int x, int y, int width, int height) : position(x, y), size(width, height) {}

  constexpr int GetX() const { return position.x; }
  constexpr int GetY() const { return position.y; }
  constexpr int GetWidth() const { return size.width; }
  constexpr int GetHeight() const { return size.height; }
  constexpr const C2DPoint& GetPosition() const { return position; }
  constexpr const C2DSize& GetSize() const { return size; }
  constexpr void SetPosition(const C2DPoint& value) { position = value; }
  constexpr void SetSize(const C2DSize& value) { size = value; }

  constexpr bool IsEmpty() const { return size.width <= 0 || size.height <= 0; }

  void Offset(const C2DVector& offset) { position += offset; }

  // Turns a negative width or height into a positive one, moving the
  // position so the rectangle covers the same pixels.
  void Normalize();

  // The overlap; an empty overlap keeps its computed position and has the
  // empty extent clamped to 0.
  C2DRectangle GetIntersection(const C2DRectangle& other) const;

  // Removes the part that other covers when what remains is one rectangle:
  // other must span this rectangle fully along one axis and cover one of its
  // ends along the other. Otherwise the rectangle is left as it is.
  void Subtract(const C2DRectangle& other);

  constexpr bool operator==(const C2DRectangle& other) const = default;

  C2DPoint position;
  C2DSize size;
};

} // namespace Korva::Core
