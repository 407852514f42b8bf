/*
 * Strokes a frame just inside the object's size, using a stored colour and opacity.
 */
#include "Korva/Graphics/Drawing/C2DRectangleGraphics.h"

#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

namespace Korva::Graphics {
void C2DRectangleGraphics::Draw(IDrawSurface& surface)
{
  const Core::C2DSize size = GetSize();
  if (size.width == 0 && size.height == 0)
    return;
  SetSourceColor(surface, m_colour, m_opacity);
  // StrokeRectangle insets its path by half a unit, which matches the outer pixels only at line
  // width 1.
  surface.GetSettings().SetLineWidth(1);
  StrokeRectangle(surface, Core::C2DRectangle(0, 0, size.width, size.height));
}

bool C2DRectangleGraphics::SetOpacity(double opacity)
{
  m_opacity = opacity;
  return true;
}

void C2DRectangleGraphics::SetColor(const Core::CColor& colour)
{
  // Setting the same colour again costs no redraw.
  if (colour == m_colour)
    return;
  m_colour = colour;
  RedrawAll();
}
} // namespace Korva::Graphics
