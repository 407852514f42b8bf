#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TArgEventProvider.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"

namespace Korva::Graphics {
// The base of drawn objects: a size that is never negative, its changed
// event and the redraw event. Subclasses fire the redraw event with their
// whole area when a drawing setting changes. Main thread only.
class C2DGraphicsBase : public virtual I2DGraphics
{
public:
  C2DGraphicsBase() = default;
  C2DGraphicsBase(const C2DGraphicsBase&) = delete;
  C2DGraphicsBase& operator=(const C2DGraphicsBase&) = delete;

  bool SetOpacity(double opacity) override;
  ~C2DGraphicsBase() override = default;
  CRedrawEventProvider& GetRedrawEvent() override { return m_redraw; }
  // Excludes the object's rectangle at offset, within clip, unless the object
  // is transparent.
  void DrawAt(IDrawSurface& surface, const Core::C2DPoint& offset, const Core::C2DRectangle& clip) override;
  void Refresh(double scaleFactor) override;
  // Negative components are stored as 0; an equal size changes nothing.
  void SetSize(const Core::C2DSize& size) override;
  Core::C2DSize GetSize() const override { return m_size; }
  Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }

protected:
  // Fires the redraw event for the whole area.
  void RedrawAll();
  // Fires the redraw event for one area, in the graphics' coordinates.
  void Redraw(const Core::C2DRectangle& area) { m_redraw.Notify(area); }

private:
  // The size and the redraw event together: a redraw of the whole area (a
  // new frame of a value's face) reads both, the size-changed event rarely.
  Core::C2DSize m_size;
  Core::TArgEventProvider<const Core::C2DRectangle&> m_redraw;
  Core::CEventProvider m_sizeChanged;
};
} // namespace Korva::Graphics
