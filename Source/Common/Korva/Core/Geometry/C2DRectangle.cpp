#include "Korva/Core/Geometry/C2DRectangle.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Korva::Core {

namespace {

int ClampToInt(std::int64_t value)
{
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

struct CEdges
{
  std::int64_t start;
  std::int64_t length;

  std::int64_t End() const { return start + length; }
};

// Cuts one axis of a rectangle by the same axis of the other, keeping the part
// before or after it; the caller already knows other spans the second axis.
void CutAxis(CEdges& self, const CEdges& other)
{
  if (self.start < other.start)
  {
    if (other.End() >= self.End() && other.start < self.End())
      self.length = other.start - self.start;
  }
  else if (self.start < other.End())
  {
    const std::int64_t cut = other.End() - self.start;
    self.start = other.End();
    self.length -= cut;
  }
}

bool Spans(const CEdges& self, const CEdges& other)
{
  return other.start <= self.start && self.End() <= other.End();
}

} // namespace

bool C2DPoint::IsInRectangle(const C2DRectangle& rectangle) const
{
  const std::int64_t right = std::int64_t(rectangle.position.x) + rectangle.size.width;
  const std::int64_t bottom = std::int64_t(rectangle.position.y) + rectangle.size.height;
  return x >= rectangle.position.x && x < right && y >= rectangle.position.y && y < bottom;
}

void C2DRectangle::Normalize()
{
  if (size.width < 0)
  {
    position.x = ClampToInt(std::int64_t(position.x) + size.width);
    size.width = ClampToInt(-std::int64_t(size.width));
  }
  if (size.height < 0)
  {
    position.y = ClampToInt(std::int64_t(position.y) + size.height);
    size.height = ClampToInt(-std::int64_t(size.height));
  }
}

C2DRectangle C2DRectangle::GetIntersection(const C2DRectangle& other) const
{
  const std::int64_t left = std::max(position.x, other.position.x);
  const std::int64_t top = std::max(position.y, other.position.y);
  const std::int64_t right =
      std::min(std::int64_t(position.x) + size.width, std::int64_t(other.position.x) + other.size.width);
  const std::int64_t bottom =
      std::min(std::int64_t(position.y) + size.height, std::int64_t(other.position.y) + other.size.height);
  return C2DRectangle(int(left), int(top), ClampToInt(std::max<std::int64_t>(right - left, 0)),
                      ClampToInt(std::max<std::int64_t>(bottom - top, 0)));
}

void C2DRectangle::Subtract(const C2DRectangle& other)
{
  CEdges horizontal{position.x, size.width};
  CEdges vertical{position.y, size.height};
  const CEdges otherHorizontal{other.position.x, other.size.width};
  const CEdges otherVertical{other.position.y, other.size.height};

  if (Spans(horizontal, otherHorizontal))
    CutAxis(vertical, otherVertical);
  else if (Spans(vertical, otherVertical))
    CutAxis(horizontal, otherHorizontal);

  position = C2DPoint(ClampToInt(horizontal.start), ClampToInt(vertical.start));
  size = C2DSize(ClampToInt(std::max<std::int64_t>(horizontal.length, 0)),
                 ClampToInt(std::max<std::int64_t>(vertical.length, 0)));
}

} // namespace Korva::Core
