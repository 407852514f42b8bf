#pragma once

#include <cstdint>

namespace Korva::Graphics {
// A two-colour gradient interpolated in HSV: hue in sextants (0 <= h < 6),
// saturation 0..1, value 0..255. Interpolation is linear in each component
// (hue does not go round the circle); a position outside 0..1 extrapolates
// and the result is clamped onto the colour solid. Black to white by
// default.
class CHSVColorRange
{
public:
  struct CHSV
  {
    double hue = 0;
    double saturation = 0;
    double value = 0;
  };
  struct CRGBBytes
  {
    std::uint8_t red = 0, green = 0, blue = 0;
  };
  struct CRGBNormalized
  {
    double red = 0, green = 0, blue = 0;
  };

  void SetStartColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) { m_start = ToHSV(r, g, b); }
  void SetEndColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) { m_end = ToHSV(r, g, b); }
  const CHSV& GetStart() const { return m_start; }
  const CHSV& GetEnd() const { return m_end; }

  CRGBBytes GetColorAt(double t) const;
  CRGBNormalized GetColorAtNormalized(double t) const;

  static CHSV ToHSV(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  // Components in the unit of the value. Each component is clamped first: the
  // hue to 0..6, the saturation to 0..1, the value to 0..maxValue (NaN is 0).
  static CRGBNormalized ToRGB(const CHSV& hsv, double maxValue = 255);

private:
  CHSV Interpolate(double t) const;

  CHSV m_start;
  CHSV m_end{0, 0, 255};
};
} // namespace Korva::Graphics
