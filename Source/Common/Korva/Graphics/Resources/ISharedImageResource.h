#pragma once

#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"
#include "Korva/Graphics/Surfaces/Rectangle.h"

#include <memory>

namespace Korva::Graphics {
// What a resource's GetPartBlit paints from at one device scale, for a face
// that keeps it between frames instead of visiting the resource for each.
// The share keeps the pixels alive whatever the resource does with its own
// bitmaps meanwhile.
struct CBlitSource
{
  std::unique_ptr<ISharedBitmap> bitmap;
  // The resource's size (GetSize) and the bitmap's, in its pixels.
  Core::C2DSize size;
  Core::C2DSize bitmapSize;
  bool transparent = true;
};

// A drawable, sized image resource, in its own coordinates.
class ISharedImageResource : public virtual I2DDrawer
{
public:
  ~ISharedImageResource() override = default;
  // The size it draws at, in user units.
  virtual Core::C2DSize GetSize() = 0;
  // A new reference to the resource rendered at scale times its size, or null.
  virtual ISharedBitmap* GetBitmap(double scale) = 0;
  virtual bool IsTransparent() = 0;
  // A hint set around drawing under a stretching scale.
  virtual void SetStretched(bool stretched) = 0;
  // Identifies the underlying image: resources on one cached image agree.
  virtual const void* GetSourceHandle() = 0;
  // Draws the part source of the resource (in its own units) with the part's
  // top-left corner at (x, y), and leaves the surface's state as it was.
  // This one translates, clips to the part and draws the whole resource;
  // resources that can limit their own drawing to the part do better.
  virtual void DrawPart(IDrawSurface& surface, const Geometry::Rectangle<double>& source, double x, double y);
  // DrawPart at (0, 0) for a caller that has saved the surface's state,
  // clipped it within the part's rectangle and restores the state right
  // after: the resource may leave the state changed. This one draws with
  // DrawPart.
  virtual void DrawPartInCallerState(IDrawSurface& surface, const Geometry::Rectangle<double>& source)
  {
    DrawPart(surface, source, 0, 0);
  }
  // DrawPartInCallerState's drawing as a blit (I2DGraphics::GetBlit) with
  // the opacity set first, when it is one bitmap. This one returns false.
  virtual bool GetPartBlit(const CDoublePair& deviceScale, const Geometry::Rectangle<double>& source, double opacity,
                           CBitmapBlit& blit)
  {
    (void)deviceScale, (void)source, (void)opacity, (void)blit;
    return false;
  }
  // GetPartBlit's bitmap at that device scale, with the sizes and the
  // transparency the blit depends on; false (source untouched) when
  // GetPartBlit would return false. This one returns false.
  virtual bool ShareBlitSource(const CDoublePair& deviceScale, CBlitSource& source)
  {
    (void)deviceScale, (void)source;
    return false;
  }
};

// The placeholder: draws nothing, is transparent and has no size.
class CEmptyResource : public ISharedImageResource
{
public:
  void Draw(IDrawSurface&) override {}
  bool IsOpaqueAt(const Core::C2DPoint&) override { return false; }
  bool SetOpacity(double) override { return true; }
  Core::C2DSize GetSize() override { return {}; }
  ISharedBitmap* GetBitmap(double) override { return nullptr; }
  bool IsTransparent() override { return true; }
  void SetStretched(bool) override {}
  const void* GetSourceHandle() override { return nullptr; }
};
} // namespace Korva::Graphics
