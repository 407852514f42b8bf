#pragma once

#include "Common/Korva/Graphics/ImageComparison.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <string>

namespace Korva::Graphics::Testing {
// Two image surfaces of one size: the one our draw surface draws into and the
// one the same drawing is done on with plain cairo calls, compared through
// ImagesMatch (pictures on a mismatch).
class CCairoReference
{
public:
  explicit CCairoReference(int width = 48, int height = 48)
      : m_ours(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        m_reference(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
  {}
  CCairoReference(const CCairoReference&) = delete;
  CCairoReference& operator=(const CCairoReference&) = delete;

  // Draws with our surface on one image and with cairo on the other.
  void Draw(const std::function<void(IDrawSurface&)>& ours, const std::function<void(cairo_t*)>& reference)
  {
    {
      const Platform::CairoContextHandle context(cairo_create(m_ours.get()));
      CairoDrawSurface surface(context.get());
      ours(surface);
    }
    const Platform::CairoContextHandle plain(cairo_create(m_reference.get()));
    reference(plain.get());
  }

  // Draws both and compares them; caseName tells the pictures of the cases
  // of one test apart.
  ::testing::AssertionResult Matches(const std::function<void(IDrawSurface&)>& ours,
                                     const std::function<void(cairo_t*)>& reference,
                                     const CImageTolerance& tolerance = CImageTolerance::Exact(),
                                     const std::string& caseName = std::string())
  {
    Draw(ours, reference);
    return ImagesMatch(ImageOf(GetOurs()), ImageOf(GetReference()), tolerance, caseName);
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

  cairo_surface_t* GetOurs() const { return m_ours.get(); }
  cairo_surface_t* GetReference() const { return m_reference.get(); }

  // The 32-bit pixel at (x, y) of a surface: 0xAARRGGBB.
  static unsigned Pixel(cairo_surface_t* surface, int x, int y)
  {
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const unsigned*>(row)[x];
  }

private:
  Platform::CairoSurfaceHandle m_ours;
  Platform::CairoSurfaceHandle m_reference;
};
} // namespace Korva::Graphics::Testing
