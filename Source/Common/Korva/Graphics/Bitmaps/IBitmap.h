#pragma once

#include "Korva/Core/Geometry/C2DSize.h"
#include "Platform/CoreGraphics/CGBitmapContext.h"

namespace Korva::Graphics {
class CSharedImage;
class IDrawSurface;
class IRGBPixelAccess;

using NativeContextRef = Platform::CGContextRef;

// A pixel memory, top-down: 32-bit premultiplied BGRA or 8-bit grey.
class IBitmap
{
public:
  virtual NativeContextRef GetNativeContext() const = 0;
  virtual Core::C2DSize GetSize() const = 0;
  virtual int GetBitsPerPixel() const = 0;
  virtual const void* GetPixels() const = 0;
  virtual void* GetPixels() = 0;
  // A new surface drawing into the bitmap (caller owns), or null; it must be
  // destroyed before the bitmap's memory changes or goes. The reference is
  // not used.
  virtual IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) = 0;
  IDrawSurface* CreateDrawSurface() { return CreateDrawSurface(nullptr); }
  virtual void Clear() = 0;
  // A shared image over the same memory, or null (caller owns).
  virtual CSharedImage* CreateImage() = 0;
  // A new accessor of single pixels (caller owns), or null.
  virtual IRGBPixelAccess* CreatePixelAccess() = 0;
  IRGBPixelAccess* CreatePixelAccess() const { return const_cast<IBitmap*>(this)->CreatePixelAccess(); }
  virtual ~IBitmap() = default;
};
} // namespace Korva::Graphics
