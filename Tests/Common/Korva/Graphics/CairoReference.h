#pragma once

#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace Korva::Graphics::Testing {
// Two image surfaces of one size: the one our draw surface draws into and the
// one the same drawing is done on with plain cairo calls, compared byte for
// byte.
class CCairoReference
{
public:
  explicit CCairoReference(int width = 48, int height = 48, cairo_format_t format = CAIRO_FORMAT_ARGB32)
      : m_ours(cairo_image_surface_create(format, width, height)),
        m_reference(cairo_image_surface_create(format, width, height))
  {}
  ~CCairoReference()
  {
    cairo_surface_destroy(m_ours);
    cairo_surface_destroy(m_reference);
  }
  CCairoReference(const CCairoReference&) = delete;
  CCairoReference& operator=(const CCairoReference&) = delete;

  // Draws with our surface on one image and with cairo on the other; returns
  // the largest difference of one byte between them.
  int Compare(const std::function<void(IDrawSurface&)>& ours, const std::function<void(cairo_t*)>& reference)
  {
    cairo_t* context = cairo_create(m_ours);
    {
      CairoDrawSurface surface(context);
      ours(surface);
    }
    cairo_destroy(context);
    cairo_t* plain = cairo_create(m_reference);
    reference(plain);
    cairo_destroy(plain);
    return MaxDifference(m_ours, m_reference);
  }

  static int MaxDifference(cairo_surface_t* first, cairo_surface_t* second)
  {
    cairo_surface_flush(first);
    cairo_surface_flush(second);
    const unsigned char* a = cairo_image_surface_get_data(first);
    const unsigned char* b = cairo_image_surface_get_data(second);
    const int bytes = cairo_image_surface_get_stride(first) * cairo_image_surface_get_height(first);
    int largest = 0;
    for (int index = 0; index < bytes; ++index)
      largest = std::max(largest, std::abs(int(a[index]) - int(b[index])));
    return largest;
  }

  // Whether anything was drawn at all (so a comparison of two blank images
  // does not pass for a drawing).
  static bool HasInk(cairo_surface_t* surface)
  {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int bytes = cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface);
    return std::any_of(data, data + bytes, [](unsigned char byte) { return byte != 0; });
  }

  cairo_surface_t* GetOurs() const { return m_ours; }
  cairo_surface_t* GetReference() const { return m_reference; }

  // The 32-bit pixel at (x, y) of a surface: 0xAARRGGBB.
  static unsigned Pixel(cairo_surface_t* surface, int x, int y)
  {
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const unsigned*>(row)[x];
  }

private:
  cairo_surface_t* m_ours;
  cairo_surface_t* m_reference;
};
} // namespace Korva::Graphics::Testing
