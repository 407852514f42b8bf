#pragma once

namespace Korva::Core {

// A size in integer pixels. Layout cells use a negative component to mean
// "unbounded" in minimum and maximum sizes, so negative values are kept as is.
class C2DSize
{
public:
  constexpr C2DSize() = default;
  constexpr C2DSize(int width, int height) : width(width), height(height) {}

  constexpr int GetWidth() const { return width; }
  constexpr int GetHeight() const { return height; }
  constexpr void SetWidth(int value) { width = value; }
  constexpr void SetHeight(int value) { height = value; }

  constexpr bool operator==(const C2DSize& other) const = default;

  int width = 0;
  int height = 0;
};

} // namespace Korva::Core
