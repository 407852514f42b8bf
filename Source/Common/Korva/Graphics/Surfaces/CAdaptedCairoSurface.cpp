/*
 * Wraps a borrowed native context in a cairo draw surface for one redraw. CreateAdaptedDrawSurface
 * makes the cairo context, and Detach ends the drawing and hands the native context back. The
 * destructor calls Detach as well, so a surface destroyed without it is still flushed.
 */
#include "Korva/Graphics/Surfaces/CAdaptedCairoSurface.h"

#include "Korva/Graphics/Surfaces/CairoBridges.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

namespace Korva::Graphics {
CAdaptedCairoSurface::CAdaptedCairoSurface(cairo_t* context, NativeContextRef native)
    : CairoDrawSurface(context), m_native(native)
{}

CAdaptedCairoSurface::~CAdaptedCairoSurface() { Detach(); }

NativeContextRef CAdaptedCairoSurface::Detach()
{
  if (GetCairoContext() != nullptr)
  {
    // Pending drawing has to reach the target before the cairo context is let go.
    Flush();
    ReleaseContext();
  }
  NativeContextRef native = m_native;
  m_native = nullptr;
  return native;
}

IAdaptedDrawSurface* CreateAdaptedDrawSurface(NativeContextRef context, int width, int height)
{
  if (context == nullptr)
    return nullptr;
  const Platform::CairoContextHandle cairo(CreateCairoForNativeContext(context, width, height));
  if (cairo == nullptr)
    return nullptr;
  return new CAdaptedCairoSurface(cairo.get(), context);
}
} // namespace Korva::Graphics
