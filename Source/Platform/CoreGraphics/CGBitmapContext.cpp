#include "Platform/CoreGraphics/CGBitmapContext.h"

#include <cairo.h>

namespace Korva::Platform {
namespace {
bool FormatOfDepth(int bitsPerPixel, cairo_format_t& format)
{
  switch (bitsPerPixel)
  {
  case 8:
    format = CAIRO_FORMAT_A8;
    return true;
  case 32:
    format = CAIRO_FORMAT_ARGB32;
    return true;
  default:
    return false;
  }
}
} // namespace

CGBitmapContext* CGBitmapContext::Create(int width, int height, int bitsPerPixel)
{
  cairo_format_t format;
  if (width <= 0 || height <= 0 || !FormatOfDepth(bitsPerPixel, format))
    return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return new CGBitmapContext(surface);
}

CGBitmapContext* CGBitmapContext::CreateFromPNGFile(const char* path)
{
  if (path == nullptr || *path == '\0')
    return nullptr;
  cairo_surface_t* decoded = cairo_image_surface_create_from_png(path);
  if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(decoded);
    return nullptr;
  }
  const int width = cairo_image_surface_get_width(decoded);
  const int height = cairo_image_surface_get_height(decoded);
  CGBitmapContext* context = Create(width, height, 32);
  if (context != nullptr)
  {
    // Opaque PNGs decode to RGB24; drawing them into the 32-bit context
    // makes every pixel's alpha explicit.
    cairo_t* cr = cairo_create(context->m_surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, decoded, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(context->m_surface);
  }
  cairo_surface_destroy(decoded);
  return context;
}

CGBitmapContext::CGBitmapContext(cairo_surface_t* surface) : m_surface(surface), m_state(cairo_create(surface)) {}

CGBitmapContext::~CGBitmapContext()
{
  cairo_destroy(m_state);
  cairo_surface_destroy(m_surface);
}

void CGBitmapContext::Retain() { m_references.fetch_add(1, std::memory_order_relaxed); }

void CGBitmapContext::Release()
{
  if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

int CGBitmapContext::GetWidth() const { return cairo_image_surface_get_width(m_surface); }

int CGBitmapContext::GetHeight() const { return cairo_image_surface_get_height(m_surface); }

int CGBitmapContext::GetBitsPerPixel() const
{
  return cairo_image_surface_get_format(m_surface) == CAIRO_FORMAT_A8 ? 8 : 32;
}

int CGBitmapContext::GetBytesPerRow() const { return cairo_image_surface_get_stride(m_surface); }

unsigned char* CGBitmapContext::GetData() const
{
  cairo_surface_flush(m_surface);
  return cairo_image_surface_get_data(m_surface);
}

void CGBitmapContext::SaveState() { cairo_save(m_state); }

void CGBitmapContext::RestoreState() { cairo_restore(m_state); }

void CGBitmapContext::ConcatTransform(const cairo_matrix_t& matrix) { cairo_transform(m_state, &matrix); }

void CGBitmapContext::ScaleTransform(double sx, double sy) { cairo_scale(m_state, sx, sy); }

void CGBitmapContext::GetTransform(cairo_matrix_t& matrix) const { cairo_get_matrix(m_state, &matrix); }

void CGBitmapContext::ClipToRects(const double* rectangles, int count)
{
  cairo_new_path(m_state);
  for (int index = 0; index < count; ++index)
  {
    const double* r = rectangles + 4 * index;
    cairo_rectangle(m_state, r[0], r[1], r[2], r[3]);
  }
  // An empty path clips everything away.
  cairo_clip(m_state);
}

void CGBitmapContext::GetClipBoundingBox(double box[4]) const
{
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(m_state, &x1, &y1, &x2, &y2);
  box[0] = x1;
  box[1] = y1;
  box[2] = x2 - x1;
  box[3] = y2 - y1;
}
} // namespace Korva::Platform
