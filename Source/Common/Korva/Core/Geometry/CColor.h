#pragma once

#include <compare>
#include <cstdint>

namespace Korva::Core {

// An opaque 24-bit colour: red, green and blue bytes, in that order. Colours
// compare as one 24-bit value (red most significant).
class CColor
{
public:
  constexpr CColor() = default;
  constexpr CColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) : red(red), green(green), blue(blue) {}

  constexpr std::uint8_t GetRed() const { return red; }
  constexpr std::uint8_t GetGreen() const { return green; }
  constexpr std::uint8_t GetBlue() const { return blue; }
  constexpr void SetRed(std::uint8_t value) { red = value; }
  constexpr void SetGreen(std::uint8_t value) { green = value; }
  constexpr void SetBlue(std::uint8_t value) { blue = value; }

  constexpr std::uint32_t GetRGB() const { return (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue; }

  // Components as 0..1 for skins and scripts: 0 reads 0.0 and 255 exactly 1.0.
  double GetNormalizedRed() const { return ToNormalized(red); }
  double GetNormalizedGreen() const { return ToNormalized(green); }
  double GetNormalizedBlue() const { return ToNormalized(blue); }
  // Values outside 0..1 are clamped; the byte is rounded half up.
  void SetNormalizedRed(double value) { red = FromNormalized(value); }
  void SetNormalizedGreen(double value) { green = FromNormalized(value); }
  void SetNormalizedBlue(double value) { blue = FromNormalized(value); }

  constexpr bool operator==(const CColor& other) const { return GetRGB() == other.GetRGB(); }
  constexpr std::strong_ordering operator<=>(const CColor& other) const { return GetRGB() <=> other.GetRGB(); }

  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

private:
  static double ToNormalized(std::uint8_t component) { return component * (1.0 / 255.0); }

  static std::uint8_t FromNormalized(double value)
  {
    double scaled = value * 255.0;
    // Written as "not below" tests so a NaN ends at a defined byte (255)
    // rather than reaching the conversion.
    if (!(scaled < 255.0))
      scaled = 255.0;
    if (scaled < 0.0)
      scaled = 0.0;
    return static_cast<std::uint8_t>(scaled + 0.5);
  }
};

} // namespace Korva::Core
