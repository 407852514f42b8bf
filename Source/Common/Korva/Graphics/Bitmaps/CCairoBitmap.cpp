/*
 * Presents a cairo image surface as a bitmap, asking cairo for size, format and memory on each
 * call. Direct writes to the memory are bracketed by a flush before and a dirty mark after, so
 * that cairo's own drawing and the raw bytes agree.
 */
#include "Korva/Graphics/Bitmaps/CCairoBitmap.h"

#include "Korva/Graphics/Surfaces/CairoBridges.h"
#include "Korva/Graphics/Bitmaps/TDIBPixelAccess.h"

#include <cairo.h>

#include <cstring>

namespace Korva::Graphics {
// GetBitsPerPixel indexes its table by these format numbers.
static_assert(CAIRO_FORMAT_ARGB32 == 0 && CAIRO_FORMAT_RGB24 == 1 && CAIRO_FORMAT_A8 == 2 && CAIRO_FORMAT_A1 == 3 &&
              CAIRO_FORMAT_RGB16_565 == 4 && CAIRO_FORMAT_RGB30 == 5);
// Takes a reference of its own; the caller keeps the one it had.
CCairoBitmap::CCairoBitmap(cairo_surface_t* surface) : m_surface(cairo_surface_reference(surface)) {}

Core::C2DSize CCairoBitmap::GetSize() const
{
  return Core::C2DSize(cairo_image_surface_get_width(m_surface.get()), cairo_image_surface_get_height(m_surface.get()));
}

int CCairoBitmap::GetBitsPerPixel() const
{
  static constexpr int kBitsOfFormat[] = {32, 24, 8, 1, 16, 24};
  const int format = cairo_image_surface_get_format(m_surface.get());
  // The range check also catches cairo's invalid format, which is -1.
  return format >= 0 && format < 6 ? kBitsOfFormat[format] : 0;
}

const void* CCairoBitmap::GetPixels() const { return cairo_image_surface_get_data(m_surface.get()); }

void* CCairoBitmap::GetPixels() { return cairo_image_surface_get_data(m_surface.get()); }

IDrawSurface* CCairoBitmap::CreateDrawSurface(const IDrawSurface*)
{
  return CreateDrawSurfaceForCairoSurface(m_surface.get());
}

void CCairoBitmap::Clear()
{
  // Finishes pending drawing, which could otherwise land on top of the cleared pixels.
  cairo_surface_flush(m_surface.get());
  unsigned char* pixels = cairo_image_surface_get_data(m_surface.get());
  if (pixels == nullptr)
    return;
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(m_surface.get()));
  std::memset(pixels, 0, stride * static_cast<size_t>(cairo_image_surface_get_height(m_surface.get())));
  cairo_surface_mark_dirty(m_surface.get());
}

IRGBPixelAccess* CCairoBitmap::CreatePixelAccess()
{
  cairo_surface_flush(m_surface.get());
  const Core::C2DSize size = GetSize();
  switch (cairo_image_surface_get_format(m_surface.get()))
  {
  case CAIRO_FORMAT_ARGB32:
  // RGB24 is passed as 32, not as the 24 GetBitsPerPixel reports: cairo keeps it in 32-bit words,
  // and 24 would select the three-byte layout.
  case CAIRO_FORMAT_RGB24:
    return CreateDIBPixelAccess(GetPixels(), size.width, size.height, 32);
  case CAIRO_FORMAT_A8:
    // The accessor pads rows to 4 bytes, as cairo does for A8: width 5 gives 8.
    return CreateDIBPixelAccess(GetPixels(), size.width, size.height, 8);
  default:
    return nullptr;
  }
}
} // namespace Korva::Graphics
