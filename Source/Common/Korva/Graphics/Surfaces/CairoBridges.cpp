#include "Korva/Graphics/Surfaces/CairoBridges.h"

#include "Korva/Graphics/Bitmaps/CCairoBitmap.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Platform/CoreGraphics/CairoFormats.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

#include <cairo.h>

#include <cmath>
#include <optional>
#include <vector>

namespace Korva::Graphics {
// Bitmap views are made for image surfaces; the native and Windows surface
// types that other platforms add have these numbers.
static_assert(CAIRO_SURFACE_TYPE_IMAGE == 0 && CAIRO_SURFACE_TYPE_QUARTZ == 6 && CAIRO_SURFACE_TYPE_WIN32 == 7 &&
              CAIRO_SURFACE_TYPE_WIN32_PRINTING == 12 && CAIRO_SURFACE_TYPE_QUARTZ_IMAGE == 13);
namespace {
bool IsInError(cairo_surface_t* surface) { return cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS; }
} // namespace

cairo_t* CreateCairoForNativeContext(NativeContextRef context, int width, int height)
{
  if (context == nullptr)
    return nullptr;
  cairo_matrix_t transform;
  context->GetTransform(transform);
  const double sx = std::fabs(transform.xx);
  const double sy = std::fabs(transform.yy);
  const bool scaled = sx != 0 && sy != 0;
  if (scaled)
  {
    context->ScaleTransform(1 / sx, 1 / sy);
    if (width >= 0)
      width = static_cast<int>(width * sx + 0.5);
    if (height >= 0)
      height = static_cast<int>(height * sy + 0.5);
  }
  if (width < 0 || height < 0)
  {
    double box[4];
    context->GetClipBoundingBox(box);
    if (width < 0)
      width = static_cast<int>(box[0] + box[2]);
    if (height < 0)
      height = static_cast<int>(box[1] + box[3]);
  }
  const Platform::CairoSurfaceHandle surface(
      cairo_surface_create_for_rectangle(context->GetSurface(), 0, 0, width, height));
  if (IsInError(surface.get()))
    return nullptr;
  // cairo accepts no zero scale: an unscaled native context keeps 1.
  cairo_surface_set_device_scale(surface.get(), scaled ? sx : 1, scaled ? sy : 1);
  Platform::CairoContextHandle cairo(cairo_create(surface.get()));
  if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  return cairo.release();
}

namespace {
// A bitmap over a native context paints from the context's own image
// surface, kept for the context's life, instead of a new surface over the
// same memory each time. Its memory may have been written directly since
// the last paint (pixel access, filters, decoders), so cairo is told so, as
// a new surface would have been: the flush drops the copies of it that
// targets keep, and marking it dirty ends cairo's belief that a surface
// never drawn into by cairo is clear.
cairo_surface_t* PrepareContextSurface(NativeContextRef context)
{
  cairo_surface_t* own = context->GetSurface();
  if (own == nullptr || IsInError(own))
    return nullptr;
  cairo_surface_flush(own);
  cairo_surface_mark_dirty(own);
  return own;
}

cairo_surface_t* ReferenceContextSurface(NativeContextRef context)
{
  cairo_surface_t* own = PrepareContextSurface(context);
  return own != nullptr ? cairo_surface_reference(own) : nullptr;
}
} // namespace

cairo_surface_t* GetPaintableContextSurface(const IBitmap& bitmap)
{
  return GetPaintableSurfaceOfContext(bitmap.GetNativeContext());
}

cairo_surface_t* GetPaintableSurfaceOfContext(NativeContextRef context)
{
  return context != nullptr ? PrepareContextSurface(context) : nullptr;
}

cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap, cairo_surface_t*)
{
  if (NativeContextRef context = bitmap.GetNativeContext(); context != nullptr)
    return ReferenceContextSurface(context);
  const void* pixels = bitmap.GetPixels();
  const std::optional<cairo_format_t> format = Platform::CairoFormatOfDepth(bitmap.GetBitsPerPixel());
  if (pixels == nullptr || !format)
    return nullptr;
  const Core::C2DSize size = bitmap.GetSize();
  // The surface only reads the memory when it is painted from, so handing
  // cairo a writable pointer to the const bitmap's pixels is safe.
  Platform::CairoSurfaceHandle surface(
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(const_cast<void*>(pixels)), *format, size.width,
                                          size.height, cairo_format_stride_for_width(*format, size.width)));
  if (IsInError(surface.get()))
    return nullptr;
  return surface.release();
}

NativeContextRef GetNativeContextOfCairoSurface(cairo_surface_t*) { return nullptr; }

NativeContextRef GetNativeContextOfCairo(cairo_t* context)
{
  return context == nullptr ? nullptr : GetNativeContextOfCairoSurface(cairo_get_target(context));
}

IBitmap* CreateBitmapForCairoTarget(cairo_t* context)
{
  return context == nullptr ? nullptr : CreateBitmapForCairoSurface(cairo_get_target(context));
}

IBitmap* CreateBitmapForCairoSurface(cairo_surface_t* surface)
{
  if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return nullptr;
  return new CCairoBitmap(surface);
}

IDrawSurface* CreateDrawSurfaceForCairoSurface(cairo_surface_t* surface)
{
  const Platform::CairoContextHandle cairo(cairo_create(surface));
  if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  return new CairoDrawSurface(cairo.get());
}

bool SaveBitmapAsPNG(const IBitmap& bitmap, const char* path)
{
  if (path == nullptr)
    return false;
  const Platform::CairoSurfaceHandle surface(CreateCairoSurfaceForBitmap(bitmap, nullptr));
  return surface != nullptr && cairo_surface_write_to_png(surface.get(), path) == CAIRO_STATUS_SUCCESS;
}

void ApplyCairoTransformToNativeContext(cairo_t* context, NativeContextRef native)
{
  if (context == nullptr || native == nullptr)
    return;
  cairo_matrix_t user;
  cairo_get_matrix(context, &user);
  cairo_surface_t* target = cairo_get_target(context);
  double sx = 1, sy = 1, ox = 0, oy = 0;
  cairo_surface_get_device_scale(target, &sx, &sy);
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_matrix_t device;
  cairo_matrix_init(&device, sx, 0, 0, sy, ox, oy);
  cairo_matrix_t combined;
  cairo_matrix_multiply(&combined, &user, &device);
  native->ConcatTransform(combined);
}

void ClipNativeContextToCairoClip(cairo_t* context, NativeContextRef native)
{
  if (context == nullptr || native == nullptr)
    return;
  std::vector<double> rectangles;
  const Platform::CairoRectangleListHandle list(cairo_copy_clip_rectangle_list(context));
  if (list != nullptr && list->status == CAIRO_STATUS_SUCCESS)
  {
    for (int index = 0; index < list->num_rectangles; ++index)
    {
      const cairo_rectangle_t& r = list->rectangles[index];
      rectangles.insert(rectangles.end(), {r.x, r.y, r.width, r.height});
    }
  }
  else
  {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(context, &x1, &y1, &x2, &y2);
    if (x2 > x1 && y2 > y1)
      rectangles.insert(rectangles.end(), {x1, y1, x2 - x1, y2 - y1});
  }
  // No rectangle means the cairo clip is empty: nothing may be drawn, so the
  // native clip becomes empty too (an empty list clips everything away).
  native->ClipToRects(rectangles.data(), static_cast<int>(rectangles.size() / 4));
}

bool IsNativeContextScaled(cairo_t*, NativeContextRef) { return true; }
} // namespace Korva::Graphics
