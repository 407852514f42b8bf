#pragma once

#include "Korva/Graphics/Bitmaps/IBitmap.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

namespace Korva::Graphics {
// A bitmap view of a cairo image surface, on which it holds a reference.
class CCairoBitmap : public virtual IBitmap
{
public:
  explicit CCairoBitmap(cairo_surface_t* surface);
  CCairoBitmap(const CCairoBitmap&) = delete;
  CCairoBitmap& operator=(const CCairoBitmap&) = delete;

  NativeContextRef GetNativeContext() const override { return nullptr; }
  Core::C2DSize GetSize() const override;
  // 32, 24, 8, 1, 16 and 24 for cairo's ARGB32, RGB24, A8, A1, RGB16_565 and
  // RGB30; 0 for anything else.
  int GetBitsPerPixel() const override;
  const void* GetPixels() const override;
  void* GetPixels() override;
  using IBitmap::CreateDrawSurface;
  IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) override;
  // Clears the surface's real rows (cairo's stride).
  void Clear() override;
  CSharedImage* CreateImage() override { return nullptr; }
  // By the surface's real layout: ARGB32 and RGB24 (both 32-bit words) and A8;
  // null for the others.
  using IBitmap::CreatePixelAccess;
  IRGBPixelAccess* CreatePixelAccess() override;

private:
  Platform::CairoSurfaceHandle m_surface;
};
} // namespace Korva::Graphics
