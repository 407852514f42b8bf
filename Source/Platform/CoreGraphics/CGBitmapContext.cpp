/*
 * Creates bitmap contexts, empty or filled from a PNG, and passes drawing state and pixel access
 * on to cairo. Each context pairs an image surface, which owns the pixels and answers questions of
 * size and format, with one long-lived cairo context that holds transform, clip and saved states.
 * Both factories go through the same depth and error checks and return an object with one
 * reference, which the caller gives back with Release.
 */
#include "Platform/CoreGraphics/CGBitmapContext.h"

#include "Platform/CoreGraphics/CairoFormats.h"

#include <cairo.h>

#include <utility>

namespace Korva::Platform {
namespace {
// A context is 8 or 32 bits deep: its bits per pixel and every reader of its
// rows know no other depth, so the one-bit format of bitmap views is refused.
bool IsContextDepth(int bitsPerPixel) { return bitsPerPixel == 8 || bitsPerPixel == 32; }

// cairo's constructors report failure through the status of the object they return and not by a
// null pointer, so a null check would miss it.
bool IsInError(cairo_surface_t* surface) { return cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS; }
} // namespace

CGBitmapContext* CGBitmapContext::Create(int width, int height, int bitsPerPixel)
{
  if (width <= 0 || height <= 0 || !IsContextDepth(bitsPerPixel))
    return nullptr;
  // The depth check above lets only 8 and 32 through, and both have a cairo format, so the
  // optional can be dereferenced. cairo clears the new surface to zero.
  CairoSurfaceHandle surface(cairo_image_surface_create(*CairoFormatOfDepth(bitsPerPixel), width, height));
  if (IsInError(surface.get()))
    return nullptr;
  return new CGBitmapContext(std::move(surface));
}

CGBitmapContext* CGBitmapContext::CreateFromPNGFile(const char* path)
{
  if (path == nullptr || *path == '\0')
    return nullptr;
  CairoSurfaceHandle decoded(cairo_image_surface_create_from_png(path));
  if (IsInError(decoded.get()))
    return nullptr;
  // The handle holds the new context's first reference until release() passes it to the caller.
  CGContextHandle context(
      Create(cairo_image_surface_get_width(decoded.get()), cairo_image_surface_get_height(decoded.get()), 32));
  if (context == nullptr)
    return nullptr;
  {
    // Opaque PNGs decode to RGB24; drawing them into the 32-bit context
    // makes every pixel's alpha explicit.
    CairoContextHandle drawing(cairo_create(context->GetSurface()));
    // SOURCE replaces the destination pixels, alpha included, where the default operator would
    // blend with them.
    cairo_set_operator(drawing.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(drawing.get(), decoded.get(), 0, 0);
    cairo_paint(drawing.get());
  }
  cairo_surface_flush(context->GetSurface());
  return context.release();
}

// m_surface is declared before m_state and so is initialized first; the cairo context must be
// created from the member, as the parameter has been moved from.
CGBitmapContext::CGBitmapContext(CairoSurfaceHandle surface)
    : m_surface(std::move(surface)), m_state(cairo_create(m_surface.get()))
{}

// Relaxed order is enough because the caller must already hold a reference, which keeps the object
// alive.
void CGBitmapContext::Retain() { m_references.fetch_add(1, std::memory_order_relaxed); }

void CGBitmapContext::Release()
{
  // fetch_sub returns the count before the decrement, so 1 means this was the last reference. The
  // acquire and release order makes other threads' earlier work on the object visible before it is
  // deleted.
  if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

int CGBitmapContext::GetWidth() const { return cairo_image_surface_get_width(m_surface.get()); }

int CGBitmapContext::GetHeight() const { return cairo_image_surface_get_height(m_surface.get()); }

int CGBitmapContext::GetBitsPerPixel() const
{
  return cairo_image_surface_get_format(m_surface.get()) == CAIRO_FORMAT_A8 ? 8 : 32;
}

// Rows may be padded, so step by this value and not by the width: an 8-bit row of 5 pixels takes 8
// bytes with cairo's four-byte alignment.
int CGBitmapContext::GetBytesPerRow() const { return cairo_image_surface_get_stride(m_surface.get()); }

unsigned char* CGBitmapContext::GetData() const
{
  cairo_surface_flush(m_surface.get());
  return cairo_image_surface_get_data(m_surface.get());
}

void CGBitmapContext::SaveState() { cairo_save(m_state.get()); }

// Must pair with an earlier SaveState; an unmatched restore puts the cairo context into an error
// state, after which it ignores drawing.
void CGBitmapContext::RestoreState() { cairo_restore(m_state.get()); }

// The new matrix acts on the caller's coordinates first and the existing transform after it.
void CGBitmapContext::ConcatTransform(const cairo_matrix_t& matrix) { cairo_transform(m_state.get(), &matrix); }

void CGBitmapContext::ScaleTransform(double sx, double sy) { cairo_scale(m_state.get(), sx, sy); }

void CGBitmapContext::GetTransform(cairo_matrix_t& matrix) const { cairo_get_matrix(m_state.get(), &matrix); }

void CGBitmapContext::ClipToRects(const double* rectangles, int count)
{
  // Drops any path left on the shared context, which would otherwise become part of the clip.
  cairo_new_path(m_state.get());
  for (int index = 0; index < count; ++index)
  {
    const double* r = rectangles + 4 * index;
    cairo_rectangle(m_state.get(), r[0], r[1], r[2], r[3]);
  }
  // An empty path clips everything away.
  cairo_clip(m_state.get());
}

// cairo reports two corners, which become origin and size: (10, 20) to (110, 70) gives 10, 20,
// 100, 50.
void CGBitmapContext::GetClipBoundingBox(double box[4]) const
{
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(m_state.get(), &x1, &y1, &x2, &y2);
  box[0] = x1;
  box[1] = y1;
  box[2] = x2 - x1;
  box[3] = y2 - y1;
}
} // namespace Korva::Platform
