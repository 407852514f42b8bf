/*
 * Holds the size and events that drawn objects share, with defaults for opacity and scale that do
 * nothing. DrawAt paints nothing: it takes an opaque object's rectangle out of the clip, so that
 * what is drawn behind it afterwards skips those pixels.
 */
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"

#include "Korva/Graphics/Drawing/DrawingFunctions.h"

#include <algorithm>

namespace Korva::Graphics {
bool C2DGraphicsBase::SetOpacity(double) { return false; }

void C2DGraphicsBase::DrawAt(IDrawSurface& surface, const Core::C2DPoint& offset, const Core::C2DRectangle& clip)
{
  if (IsTransparent())
    return;
  const Core::C2DRectangle covered = Core::C2DRectangle(offset, m_size).GetIntersection(clip);
  if (covered.GetWidth() > 0 && covered.GetHeight() > 0)
    ExcludeClipRectangle(surface, covered);
}

void C2DGraphicsBase::Refresh(double) {}

void C2DGraphicsBase::SetSize(const Core::C2DSize& size)
{
  // Clamped before comparing, so setting (-5, 20) on a stored (0, 20) fires no event.
  const Core::C2DSize stored(std::max(size.width, 0), std::max(size.height, 0));
  if (stored == m_size)
    return;
  // Stored before the event, so a handler calling GetSize reads the new size.
  m_size = stored;
  m_sizeChanged.Notify();
}

void C2DGraphicsBase::RedrawAll() { m_redraw.Notify(Core::C2DRectangle(0, 0, m_size.width, m_size.height)); }
} // namespace Korva::Graphics
