#pragma once

#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Bitmaps/IBitmap.h"

namespace Korva::Graphics {
// A draw surface on a native context for the time of one redraw.
class IAdaptedDrawSurface : public virtual IDrawSurface
{
public:
  ~IAdaptedDrawSurface() override = default;
  // Flushes and lets go of the cairo context; returns the native context the
  // first time, null afterwards. After it the surface is only destroyed.
  virtual NativeContextRef Detach() = 0;
};

class CAdaptedCairoSurface : public IAdaptedDrawSurface, public CairoDrawSurface
{
public:
  // The native context is borrowed, not retained.
  CAdaptedCairoSurface(cairo_t* context, NativeContextRef native);
  ~CAdaptedCairoSurface() override;

  NativeContextRef Detach() override;

private:
  NativeContextRef m_native;
};

// A new adapted surface (caller owns) on the native context, or null.
IAdaptedDrawSurface* CreateAdaptedDrawSurface(NativeContextRef context, int width, int height);
} // namespace Korva::Graphics
