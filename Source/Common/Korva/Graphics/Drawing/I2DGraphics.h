#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Graphics/Surfaces/DrawTypes.h"

namespace Korva::Graphics {
struct CBitmapBlit;
class IDrawSurface;

// Something that draws itself and answers hit tests in its own coordinates.
class I2DDrawer
{
public:
  virtual void Draw(IDrawSurface& surface) = 0;
  virtual bool IsOpaqueAt(const Core::C2DPoint& point) = 0;
  // True when the drawer applies the opacity itself when drawing.
  virtual bool SetOpacity(double opacity) = 0;
  virtual ~I2DDrawer() = default;
};

class IConst2DSize
{
public:
  virtual Core::C2DSize GetSize() const = 0;
  virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
  virtual ~IConst2DSize() = default;
};

class I2DSize : public virtual IConst2DSize
{
public:
  ~I2DSize() override = default;
  virtual void SetSize(const Core::C2DSize& size) = 0;
};

using CRedrawEventProvider = Core::TIArgEventProvider<const Core::C2DRectangle&>;

// What a widget shows.
class I2DGraphics : public virtual I2DDrawer, public virtual I2DSize
{
public:
  ~I2DGraphics() override = default;
  // Fired with the area, in the graphics' coordinates, to redraw.
  virtual CRedrawEventProvider& GetRedrawEvent() = 0;
  // True when the graphics does not cover its whole rectangle opaquely.
  virtual bool IsTransparent() = 0;
  // Removes from the surface's clip what this graphics covers opaquely when
  // placed at offset, limited to clip.
  virtual void DrawAt(IDrawSurface& surface, const Core::C2DPoint& offset, const Core::C2DRectangle& clip) = 0;
  // The backing scale (device pixels per unit) of the view it will be drawn into.
  virtual void Refresh(double scaleFactor) = 0;
  // Draws as Draw does, for a caller that has saved the surface's state,
  // clipped it within this graphics' rectangle and restores the state right
  // after (a widget tree drawing a leaf): the graphics may leave the
  // transform, source and clip changed and need not save them. This one
  // draws with Draw.
  virtual void DrawInCallerState(IDrawSurface& surface) { Draw(surface); }
  // For a caller about to draw the graphics with that opacity on a surface
  // of that device scale, clipped to the graphics' rectangle: when the whole
  // drawing is one bitmap painted there, sets the opacity as SetOpacity
  // does, says which bitmap and where (the caller paints it, see
  // IDrawSurface::PaintBlit) and returns true. False: draw as usual. This
  // one returns false.
  virtual bool GetBlit(const CDoublePair& deviceScale, double opacity, CBitmapBlit& blit)
  {
    (void)deviceScale, (void)opacity, (void)blit;
    return false;
  }
};
} // namespace Korva::Graphics
