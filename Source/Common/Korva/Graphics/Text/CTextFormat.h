#pragma once

#include <cstdint>

namespace Korva::Graphics {
// How a text is laid out in its box.
struct CTextFormat
{
  static constexpr std::uint8_t kSingleLine = 1 << 0;
  static constexpr std::uint8_t kWordBreak = 1 << 1;
  enum EAlignment : int
  {
    kAlignTopOrLeft = 0,
    kAlignCentre = 1,
    kAlignBottomOrRight = 2,
  };

  // Single line is kept and handed around; word break wraps a text that
  // is not rotated at its drawer's width.
  std::uint8_t flags = kSingleLine;
  int verticalAlignment = kAlignCentre;
  int horizontalAlignment = kAlignCentre;
  // Degrees, counter-clockwise on screen.
  double angle = 0;
};
} // namespace Korva::Graphics
