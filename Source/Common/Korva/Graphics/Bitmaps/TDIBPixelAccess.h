#pragma once

#include "Korva/Graphics/Bitmaps/IRGBPixelAccess.h"

#include <cstdint>
#include <cstring>

namespace Korva::Graphics {
// The pixel layouts of bitmap memory, rows top-down. Pitch is counted in
// pixel units (bytes for the 24-bit layout, whose pixels are three bytes).

// 32-bit words, bytes blue, green, red, alpha; writing makes alpha 255.
struct CDIB32BGRIterator
{
  using Unit = std::uint32_t;
  static constexpr int kBitsPerPixel = 32;
  static int GetPitch(int width) { return width; }
  static Core::CColor Read(const Unit* pixels, int x, int y, int pitch)
  {
    const Unit word = pixels[x + y * pitch];
    return Core::CColor(std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word));
  }
  static void Write(Unit* pixels, int x, int y, int pitch, const Core::CColor& color)
  {
    pixels[x + y * pitch] = 0xFF000000u + color.red * 65536u + color.green * 256u + color.blue;
  }
};

// Three bytes blue, green, red; rows padded to a multiple of 4 bytes.
struct CDIB24BGRIterator
{
  using Unit = std::uint8_t;
  static constexpr int kBitsPerPixel = 24;
  static int GetPitch(int width) { return (3 * width + 3) & ~3; }
  static Core::CColor Read(const Unit* pixels, int x, int y, int pitch)
  {
    const Unit* pixel = pixels + 3 * x + y * pitch;
    return Core::CColor(pixel[2], pixel[1], pixel[0]);
  }
  static void Write(Unit* pixels, int x, int y, int pitch, const Core::CColor& color)
  {
    Unit* pixel = pixels + 3 * x + y * pitch;
    pixel[0] = color.blue;
    pixel[1] = color.green;
    pixel[2] = color.red;
  }
};

// 16-bit words 1:5:5:5 (red in bits 10-14); reading gives the 5-bit fields.
struct CDIB16BGRIterator
{
  using Unit = std::uint16_t;
  static constexpr int kBitsPerPixel = 16;
  static int GetPitch(int width) { return width + (width & 1); }
  static Core::CColor Read(const Unit* pixels, int x, int y, int pitch)
  {
    const Unit word = pixels[x + y * pitch];
    return Core::CColor(std::uint8_t((word >> 10) & 31), std::uint8_t((word >> 5) & 31), std::uint8_t(word & 31));
  }
  static void Write(Unit* pixels, int x, int y, int pitch, const Core::CColor& color)
  {
    pixels[x + y * pitch] = Unit(((color.red >> 3) << 10) + ((color.green >> 3) << 5) + (color.blue >> 3));
  }
};

// One grey byte; rows padded to a multiple of 4 bytes.
struct CDIB8MonoIterator
{
  using Unit = std::uint8_t;
  static constexpr int kBitsPerPixel = 8;
  static int GetPitch(int width) { return (width + 3) & ~3; }
  static Core::CColor Read(const Unit* pixels, int x, int y, int pitch)
  {
    const Unit grey = pixels[x + y * pitch];
    return Core::CColor(grey, grey, grey);
  }
  static void Write(Unit* pixels, int x, int y, int pitch, const Core::CColor& color)
  {
    pixels[x + y * pitch] = Unit((color.red + 2 * color.green + color.blue) >> 2);
  }
};

// Pixel access over bitmap memory of one layout. The virtual entry points
// check the point; GetPixelUnchecked and SetPixelUnchecked are for loops
// that keep 0 <= x < width and 0 <= y < height themselves.
template <typename Iterator>
class TDIBPixelAccess : public IRGBPixelAccess
{
public:
  using Unit = typename Iterator::Unit;

  TDIBPixelAccess(void* pixels, int width, int height)
      : m_pixels(static_cast<Unit*>(pixels)), m_width(width), m_height(height), m_pitch(Iterator::GetPitch(width))
  {}

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

  bool Contains(const Core::C2DPoint& point) const
  {
    return point.x >= 0 && point.x < m_width && point.y >= 0 && point.y < m_height;
  }

  Core::CColor GetPixel(const Core::C2DPoint& point) const override
  {
    return Contains(point) ? GetPixelUnchecked(point) : Core::CColor();
  }

  void SetPixel(const Core::C2DPoint& point, const Core::CColor& color) override
  {
    if (Contains(point))
      SetPixelUnchecked(point, color);
  }

  Core::CColor GetPixelUnchecked(const Core::C2DPoint& point) const
  {
    return Iterator::Read(m_pixels, point.x, point.y, m_pitch);
  }

  void SetPixelUnchecked(const Core::C2DPoint& point, const Core::CColor& color)
  {
    Iterator::Write(m_pixels, point.x, point.y, m_pitch, color);
  }

private:
  Unit* m_pixels;
  int m_width;
  int m_height;
  int m_pitch;
};

// The bytes of one row of a bitmap of that width and depth, by the layouts
// above; 0 for a depth they do not cover.
inline int GetDIBRowBytes(int width, int bitsPerPixel)
{
  switch (bitsPerPixel)
  {
  case 8:
    return CDIB8MonoIterator::GetPitch(width);
  case 16:
    return CDIB16BGRIterator::GetPitch(width) * 2;
  case 24:
    return ((24 * width + 31) >> 3) & ~3;
  case 32:
    return 4 * width;
  default:
    return 0;
  }
}

// A new accessor of the layout of that depth over the memory, or null.
inline IRGBPixelAccess* CreateDIBPixelAccess(void* pixels, int width, int height, int bitsPerPixel)
{
  if (pixels == nullptr || width <= 0 || height <= 0)
    return nullptr;
  switch (bitsPerPixel)
  {
  case 8:
    return new TDIBPixelAccess<CDIB8MonoIterator>(pixels, width, height);
  case 16:
    return new TDIBPixelAccess<CDIB16BGRIterator>(pixels, width, height);
  case 24:
    return new TDIBPixelAccess<CDIB24BGRIterator>(pixels, width, height);
  case 32:
    return new TDIBPixelAccess<CDIB32BGRIterator>(pixels, width, height);
  default:
    return nullptr;
  }
}
} // namespace Korva::Graphics
