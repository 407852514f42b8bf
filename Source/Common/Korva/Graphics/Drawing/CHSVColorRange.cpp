#include "Korva/Graphics/Drawing/CHSVColorRange.h"

#include <algorithm>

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

CHSVColorRange::CRGBNormalized CHSVColorRange::ToRGB(const CHSV& hsv)
{
  CRGBNormalized rgb;
  const double v = hsv.value;
  if (hsv.saturation == 0)
    return {v, v, v};
  const double h = hsv.hue;
  const double p = (1 - hsv.saturation) * v;
  const double d = v - p;
  switch (static_cast<int>(h))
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
  case 5:
    return {v, p, d * (6 - h) + p};
  default:
    return rgb;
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
  const CRGBNormalized rgb = ToRGB(Interpolate(t));
  return {static_cast<std::uint8_t>(static_cast<int>(rgb.red)), static_cast<std::uint8_t>(static_cast<int>(rgb.green)),
          static_cast<std::uint8_t>(static_cast<int>(rgb.blue))};
}

CHSVColorRange::CRGBNormalized CHSVColorRange::GetColorAtNormalized(double t) const
{
  CHSV hsv = Interpolate(t);
  hsv.value /= 255;
  return ToRGB(hsv);
}
} // namespace Korva::Graphics
