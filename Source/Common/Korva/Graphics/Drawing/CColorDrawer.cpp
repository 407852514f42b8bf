/*
 * Fills the object's whole size from its own origin, and asks for a redraw only when the colour
 * really changes.
 */
#include "Korva/Graphics/Drawing/CColorDrawer.h"

#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

namespace Korva::Graphics {
void CColorDrawer::Draw(IDrawSurface& surface)
{
  const Core::C2DSize size = GetSize();
  SetSourceColor(surface, m_colour, m_opacity);
  FillRectangle(surface, Core::C2DRectangle(0, 0, size.width, size.height));
}

bool CColorDrawer::SetOpacity(double opacity)
{
  // Only stored, with no redraw event; the next Draw uses it.
  m_opacity = opacity;
  return true;
}

void CColorDrawer::SetColor(const Core::CColor& colour)
{
  if (colour == m_colour)
    return;
  m_colour = colour;
  RedrawAll();
}
} // namespace Korva::Graphics
