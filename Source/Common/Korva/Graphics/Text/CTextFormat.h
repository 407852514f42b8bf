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

  // Kept and handed around; text is drawn on one line in every case.
  std::uint8_t flags = kSingleLine;
  int verticalAlignment = kAlignCentre;
  int horizontalAlignment = kAlignCentre;
  // Degrees, counter-clockwise on screen.
  double angle = 0;
};
} // namespace Korva::Graphics
