/*
 * Works out how user space falls on a cairo target's pixels, by joining the context's matrix with
 * the target's device scale and offset. Callers get a placement first and then ask it whether an
 * area of their size fills whole pixels.
 */
#include "Korva/Graphics/Surfaces/DevicePlacement.h"

#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <cairo.h>

#include <cmath>

namespace Korva::Graphics {
namespace {
// Transforms made of whole translations and scales by 1, 2, 1.5 ... are exact
// in doubles; the tolerance only absorbs a product such as 3 * (1 / 3).
constexpr double kWholeTolerance = 1e-9;

bool IsWhole(double value) { return std::abs(value - std::round(value)) <= kWholeTolerance; }

// Kinds not listed count as having no pixels, so their callers get no placement.
bool HasPixels(cairo_surface_t* target)
{
  switch (cairo_surface_get_type(target))
  {
  case CAIRO_SURFACE_TYPE_IMAGE:
  case CAIRO_SURFACE_TYPE_XLIB:
  case CAIRO_SURFACE_TYPE_XCB:
    return true;
  default:
    return false;
  }
}
} // namespace

bool CDevicePlacement::IsPixelAlignedFor(double width, double height) const
{
  // At scale 1.5 a width of 10 covers 15 pixels and passes, while 5 covers 7.5 and fails.
  return IsWhole(originX) && IsWhole(originY) && IsWhole(width * scaleX) && IsWhole(height * scaleY);
}

std::optional<CDevicePlacement> GetDevicePlacement(IDrawSurface& surface)
{
  auto* context = static_cast<cairo_t*>(surface.GetInterface(IDrawSurface::kCairoContextId));
  if (context == nullptr)
    return std::nullopt;
  cairo_surface_t* target = cairo_get_target(context);
  if (target == nullptr || !HasPixels(target))
    return std::nullopt;
  cairo_matrix_t user;
  cairo_get_matrix(context, &user);
  if (user.xy != 0 || user.yx != 0)
    return std::nullopt;
  double sx = 1, sy = 1, ox = 0, oy = 0;
  cairo_surface_get_device_scale(target, &sx, &sy);
  cairo_surface_get_device_offset(target, &ox, &oy);
  // The device transform applies after the user matrix, so the translation is scaled too: x0 = 10,
  // sx = 2 and ox = 3 give an origin of 23.
  CDevicePlacement placement{user.xx * sx, user.yy * sy, user.x0 * sx + ox, user.y0 * sy + oy};
  // Written as a negated test so that a NaN scale is refused along with zero and negative ones.
  if (!(placement.scaleX > 0 && placement.scaleY > 0) || !std::isfinite(placement.originX) ||
      !std::isfinite(placement.originY))
    return std::nullopt;
  return placement;
}
} // namespace Korva::Graphics
