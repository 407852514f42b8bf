/*
 * Default part drawing for resources that can only draw themselves whole: shift, clip, then Draw,
 * with the scoped state undoing the changes on return.
 */
#include "Korva/Graphics/Resources/ISharedImageResource.h"

#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

namespace Korva::Graphics {
void ISharedImageResource::DrawPart(IDrawSurface& surface, const Geometry::Rectangle<double>& source, double x,
                                    double y)
{
  const CScopedDrawState saved(surface);
  IDrawTransform& transform = surface.GetTransform();
  transform.Translate(x, y);
  // For a part at (10, 0) drawn at (5, 5), resource point (10, 0) lands on (5, 5).
  transform.Translate(-source.originX, -source.originY);
  IDrawPath& path = surface.GetPath();
  path.Clear();
  path.Rectangle(source.originX, source.originY, source.sizeX, source.sizeY);
  surface.ClipWithPath();
  Draw(surface);
}
} // namespace Korva::Graphics
