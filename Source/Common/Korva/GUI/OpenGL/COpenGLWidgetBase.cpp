/*
 * Runs OpenGL drawing for a widget through one of two paths, an on-screen surface taken from the
 * native view or an OSMesa context that draws into m_buffer. Both follow the same order: make
 * current, call InitGL if that path's pixel size changed, PaintGL, then clear. The paths remember
 * their sizes separately, so a Render at another size does not disturb the surface's state.
 * m_current records which path holds the thread's context, so that ClearCurrent releases it
 * through the matching API.
 */
#include "Korva/GUI/OpenGL/COpenGLWidgetBase.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace Korva::GUI::OpenGL {
namespace {
std::string GLText(GLenum name)
{
  // glGetString can return null, for instance with no context current, and building a std::string
  // from null is undefined.
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? text : "";
}
} // namespace

COpenGLWidgetBase::COpenGLWidgetBase() = default;

COpenGLWidgetBase::~COpenGLWidgetBase()
{
  if (m_context != nullptr)
    OSMesaDestroyContext(static_cast<OSMesaContext>(m_context));
}

bool COpenGLWidgetBase::EnsureContext()
{
  // The context is made on first need with 32 depth bits and no stencil or accumulation buffer. A
  // failed creation leaves null, so the next call tries again.
  if (m_context == nullptr)
    m_context = OSMesaCreateContextExt(OSMESA_RGBA, 32, 0, 0, nullptr);
  return m_context != nullptr;
}

int COpenGLWidgetBase::GetPixelWidth() const
{
  const double scale = GetNativeView() != nullptr ? GetNativeView()->GetBackingScaleFactor() : 1.0;
  // Rounds to the nearest pixel: a width of 101 at scale 1.5 is 151.5 and gives 152.
  return static_cast<int>(std::lround(GetSize().width * scale));
}

int COpenGLWidgetBase::GetPixelHeight() const
{
  const double scale = GetNativeView() != nullptr ? GetNativeView()->GetBackingScaleFactor() : 1.0;
  return static_cast<int>(std::lround(GetSize().height * scale));
}

void COpenGLWidgetBase::ReadInfo()
{
  // The first context that reports a vendor fills the strings, and later contexts do not replace
  // them. While the vendor is empty, each successful make-current reads again.
  if (!m_vendor.empty())
    return;
  m_vendor = GLText(GL_VENDOR);
  m_renderer = GLText(GL_RENDERER);
  m_version = GLText(GL_VERSION);
}

// A new size is a reshape: the view's state is set up again.
bool COpenGLWidgetBase::MakeCurrentAt(int width, int height)
{
  if (!EnsureContext() || width < 1 || height < 1)
    return false;
  const bool reshaped = width != m_width || height != m_height;
  if (reshaped)
  {
    // The buffer must have its new size before OSMesaMakeCurrent, which is handed its address and
    // draws straight into it. At 4 bytes a pixel, 200 × 100 needs 80000 bytes.
    m_buffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    m_width = width;
    m_height = height;
  }
  if (!OSMesaMakeCurrent(static_cast<OSMesaContext>(m_context), m_buffer.data(), GL_UNSIGNED_BYTE, width, height))
    return false;
  m_current = ECurrent::kOffscreen;
  // Puts the top row first in memory, the order cairo images use too, so DrawOffscreen copies rows
  // without flipping them.
  OSMesaPixelStore(OSMESA_Y_UP, 0);
  ReadInfo();
  if (reshaped)
    InitGL(width, height);
  return true;
}

// The surface follows the view's size on its own; a size it has not been
// drawn at yet is a reshape of its context.
bool COpenGLWidgetBase::MakeSurfaceCurrent()
{
  if (!m_surface->MakeCurrent())
    return false;
  m_current = ECurrent::kSurface;
  ReadInfo();
  const int width = m_surface->GetPixelWidth();
  const int height = m_surface->GetPixelHeight();
  // The stored size starts at 0 × 0, so the first draw at a real size also reaches InitGL.
  if (width != m_surfaceWidth || height != m_surfaceHeight)
  {
    m_surfaceWidth = width;
    m_surfaceHeight = height;
    InitGL(width, height);
  }
  return true;
}

bool COpenGLWidgetBase::MakeCurrent()
{
  if (m_surface != nullptr)
    return MakeSurfaceCurrent();
  // MakeCurrentAt refuses sizes below 1, so an empty view is drawn as a single pixel.
  return MakeCurrentAt(std::max(1, GetPixelWidth()), std::max(1, GetPixelHeight()));
}

void COpenGLWidgetBase::ClearCurrent()
{
  if (m_current == ECurrent::kSurface && m_surface != nullptr)
    m_surface->ClearCurrent();
  else if (m_current == ECurrent::kOffscreen)
    OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
  m_current = ECurrent::kNone;
}

bool COpenGLWidgetBase::Render(int width, int height, std::vector<uint8_t>& rgba)
{
  if (!MakeCurrentAt(width, height))
    return false;
  PaintGL();
  // Drawing must be complete before the pixels are copied out of m_buffer.
  glFinish();
  rgba = m_buffer;
  ClearCurrent();
  return true;
}

// The view's on-screen surface, where the platform gives one, from the start:
// the information strings are its context's.
bool COpenGLWidgetBase::CreateNative(IWidget& parent)
{
  const bool created = CreateNativeView(parent);
  if (created)
    m_surface = GetNativeView()->CreateGLSurface();
  // Making the context current once fills the information strings and runs the first InitGL before
  // any redraw.
  if (created && MakeCurrent())
    ClearCurrent();
  return created;
}

void COpenGLWidgetBase::OnNativeViewDetached()
{
  // ClearCurrent needs m_surface, so it has to run before the pointer is dropped. Zeroing the
  // sizes makes a later surface start with InitGL.
  if (m_current == ECurrent::kSurface)
    ClearCurrent();
  m_surface = nullptr;
  m_surfaceWidth = 0;
  m_surfaceHeight = 0;
  CWidget::OnNativeViewDetached();
}

void COpenGLWidgetBase::DrawNative(cairo_t* context, const Platform::NativeGUI::SRect&)
{
  if (m_surface == nullptr)
  {
    DrawOffscreen(context);
    return;
  }
  if (!MakeSurfaceCurrent())
    return;
  PaintGL();
  m_surface->SwapBuffers();
  ClearCurrent();
}

// The pixels go to the view premultiplied, at the view's units.
void COpenGLWidgetBase::DrawOffscreen(cairo_t* context)
{
  const int width = std::max(1, GetPixelWidth());
  const int height = std::max(1, GetPixelHeight());
  std::vector<uint8_t> rgba;
  if (!Render(width, height, rgba))
    return;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < height; ++y)
  {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    const uint8_t* source = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x, source += 4)
    {
      const uint32_t a = source[3];
      // Cairo's ARGB32 is a native-endian word with alpha on top and colours multiplied by alpha.
      // Red 200 at alpha 128 becomes 200 * 128 / 255 = 100.
      row[x] = (a << 24) | ((source[0] * a / 255) << 16) | ((source[1] * a / 255) << 8) | (source[2] * a / 255);
    }
  }
  // Cairo must be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(image);
  cairo_save(context);
  // Undoes the backing scale: 300 pixels for a view 200 units wide are drawn at 2/3.
  const double scale = static_cast<double>(GetSize().width) / width;
  cairo_scale(context, scale, scale);
  cairo_set_source_surface(context, image, 0, 0);
  cairo_paint(context);
  cairo_restore(context);
  cairo_surface_destroy(image);
}

} // namespace Korva::GUI::OpenGL
