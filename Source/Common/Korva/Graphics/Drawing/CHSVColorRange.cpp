#include "Korva/Graphics/Drawing/CHSVColorRange.h"

#include <algorithm>
#include <cmath>

namespace Korva::Graphics {
CHSVColorRange::CHSV CHSVColorRange::ToHSV(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  CHSV hsv;
  if (max == 0)
    return hsv;
  hsv.value = max;
  const double delta = max - min;
  hsv.saturation = delta / max;
  if (delta == 0)
    return hsv;
  if (r == max)
    hsv.hue = (double(g) - b) / delta;
  else if (g == max)
    hsv.hue = 2 + (double(b) - r) / delta;
  else
    hsv.hue = 4 + (double(r) - g) / delta;
  if (hsv.hue < 0)
    hsv.hue += 6;
  return hsv;
}

// Out-of-range components (a position past the range's ends, a hue of
// exactly 6) are clamped onto the colour solid, so that every input gives
// the nearest colour rather than none or a wrapped one.
CHSVColorRange::CRGBNormalized CHSVColorRange::ToRGB(const CHSV& hsv, double maxValue)
{
  const double v = std::isnan(hsv.value) ? 0 : std::clamp(hsv.value, 0.0, maxValue);
  const double saturation = std::isnan(hsv.saturation) ? 0 : std::clamp(hsv.saturation, 0.0, 1.0);
  if (saturation == 0)
    return {v, v, v};
  const double h = std::isnan(hsv.hue) ? 0 : std::clamp(hsv.hue, 0.0, 6.0);
  const double p = (1 - saturation) * v;
  const double d = v - p;
  switch (std::min(static_cast<int>(h), 5))
  {
  case 0:
    return {v, d * h + p, p};
  case 1:
    return {d * (2 - h) + p, v, p};
  case 2:
    return {p, v, d * (h - 2) + p};
  case 3:
    return {p, d * (4 - h) + p, v};
  case 4:
    return {d * (h - 4) + p, p, v};
  default: // 5
    return {v, p, d * (6 - h) + p};
  }
}

CHSVColorRange::CHSV CHSVColorRange::Interpolate(double t) const
{
  return {m_start.hue + (m_end.hue - m_start.hue) * t,
          m_start.saturation + (m_end.saturation - m_start.saturation) * t,
          m_start.value + (m_end.value - m_start.value) * t};
}

CHSVColorRange::CRGBBytes CHSVColorRange::GetColorAt(double t) const
{
  const CRGBNormalized rgb = ToRGB(Interpolate(t), 255);
  // Truncated to bytes; the margin keeps a component that is a whole number
  // but for rounding (an end colour's own byte) from dropping a level.
  auto byte = [](double component) { return static_cast<std::uint8_t>(std::min(component + 1e-9, 255.0)); };
  return {byte(rgb.red), byte(rgb.green), byte(rgb.blue)};
}

CHSVColorRange::CRGBNormalized CHSVColorRange::GetColorAtNormalized(double t) const
{
  CHSV hsv = Interpolate(t);
  hsv.value /= 255;
  return ToRGB(hsv, 1);
}
} // namespace Korva::Graphics
