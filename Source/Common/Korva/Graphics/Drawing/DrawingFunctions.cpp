/*
 * Turns integer shapes, bitmaps and clip changes into path, source and transform calls on a
 * surface. The line and rectangle functions use whatever source and line width are current, so
 * SetSourceColor has to come first. Both bitmap functions save the state, move the origin to the
 * destination and share PaintBitmapPart, whose clip and source would otherwise stay behind. The
 * clip functions save nothing: their change lasts until the caller restores the state.
 */
#include "Korva/Graphics/Drawing/DrawingFunctions.h"

#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

namespace Korva::Graphics {
namespace {
constexpr int kFillRuleWinding = 0;

// Paints the bitmap, its pixel (x, y) on the user origin, clipped to a
// width by height box there; the caller has saved the state.
void PaintBitmapPart(IDrawSurface& surface, const IBitmap& bitmap, int x, int y, int width, int height,
                     PatternFilter filter, double opacity)
{
  surface.GetSource().SetBitmap(bitmap, x, y, kExtendNone, filter);
  IDrawPath& path = surface.GetPath();
  path.Clear();
  // The box is in the current user units, so under DrawBitmapScaled it is measured in source
  // pixels and grows with the scale.
  path.Rectangle(0, 0, width, height);
  surface.ClipWithPath();
  if (opacity != 1)
    surface.PaintWithAlpha(opacity);
  else
    surface.Paint();
}
} // namespace

void SetSourceColor(IDrawSurface& surface, const Core::CColor& colour, double opacity)
{
  // Colour bytes become fractions: 255 gives 1.0 and 51 gives 0.2.
  const double r = colour.red / 255.0, g = colour.green / 255.0, b = colour.blue / 255.0;
  if (opacity >= 1)
    surface.GetSource().SetRGB(r, g, b);
  else
    surface.GetSource().SetRGBA(r, g, b, opacity);
}

void SetLineStyle(IDrawSurface&, int) {}

void DrawLine(IDrawSurface& surface, const Core::C2DPoint& from, const Core::C2DPoint& to)
{
  IDrawPath& path = surface.GetPath();
  path.Clear();
  // A horizontal line starts at its first pixel's left edge instead of its centre: (2, 5) to (6,
  // 5) runs from (2, 5.5) to (6.5, 5.5).
  const double x0 = from.y == to.y ? from.x : from.x + 0.5;
  path.MoveTo(x0, from.y + 0.5);
  path.LineTo(to.x + 0.5, to.y + 0.5);
  surface.StrokePath();
}

void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& r)
{
  IDrawPath& path = surface.GetPath();
  path.Clear();
  path.Rectangle(r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight());
  surface.FillPath();
}

void StrokeRectangle(IDrawSurface& surface, const Core::C2DRectangle& r)
{
  if (r.GetWidth() < 1 || r.GetHeight() < 1)
    return;
  IDrawPath& path = surface.GetPath();
  path.Clear();
  // A 10 x 4 rectangle at the origin gives a 9 x 3 path from (0.5, 0.5), whose one-unit stroke
  // fills the outermost pixels and stays inside the rectangle.
  path.Rectangle(r.GetX() + 0.5, r.GetY() + 0.5, r.GetWidth() - 1, r.GetHeight() - 1);
  surface.StrokePath();
}

void DrawBitmap(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                const Core::C2DPoint& destination, const Core::C2DSize& size)
{
  const CScopedDrawState saved(surface);
  surface.GetTransform().Translate(destination.x, destination.y);
  PaintBitmapPart(surface, bitmap, source.x, source.y, size.width, size.height, kFilterBilinear, 1);
}

void DrawBitmapScaled(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DRectangle& source,
                      const Core::C2DRectangle& destination, PatternFilter filter, double opacity)
{
  // The source size is the divisor of the scale below.
  if (source.GetWidth() == 0 || source.GetHeight() == 0)
    return;
  const CScopedDrawState saved(surface);
  surface.GetTransform().Translate(destination.GetX(), destination.GetY());
  // A source 10 wide shown 20 wide gives a factor of 2. The translation comes first, so the
  // destination position is not scaled too.
  surface.GetTransform().Scale(double(destination.GetWidth()) / source.GetWidth(),
                               double(destination.GetHeight()) / source.GetHeight());
  PaintBitmapPart(surface, bitmap, source.GetX(), source.GetY(), source.GetWidth(), source.GetHeight(), filter, opacity);
}

void ClipToRectangle(IDrawSurface& surface, const Core::C2DRectangle& r)
{
  IDrawPath& path = surface.GetPath();
  path.Clear();
  path.Rectangle(r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight());
  surface.ClipWithPath();
}

void ExcludeClipRectangle(IDrawSurface& surface, const Core::C2DRectangle& r)
{
  surface.GetSettings().SetFillRule(kFillRuleWinding);
  // With clip extents of 100 x 100 at the origin and r 20 x 20 at (10, 10), the second rectangle
  // starts at x 30 with width -20, leaving winding 0 inside r and 1 around it. A part of r beyond
  // the extents has a non-zero winding, but the intersection with the old clip still keeps it out.
  const CDrawRectangle clip = surface.GetClipping().GetClipExtents();
  IDrawPath& path = surface.GetPath();
  path.Clear();
  path.Rectangle(clip.originX, clip.originY, clip.sizeX, clip.sizeY);
  // The same rectangle traced the other way round cancels its winding.
  path.Rectangle(r.GetX() + r.GetWidth(), r.GetY(), -r.GetWidth(), r.GetHeight());
  surface.ClipWithPath();
}

bool IsClipEmpty(IDrawSurface& surface)
{
  const CDrawRectangle clip = surface.GetClipping().GetClipExtents();
  // One zero side is enough, as such a clip has no area.
  return clip.sizeX == 0 || clip.sizeY == 0;
}

bool IsClipWithin(IDrawSurface& surface, const Geometry::Rectangle<double>& area)
{
  const CDrawRectangle clip = surface.GetClipping().GetClipExtents();
  // Shared edges count as within, since clipping there removes nothing.
  return clip.originX >= area.originX && clip.originY >= area.originY &&
         clip.originX + clip.sizeX <= area.originX + area.sizeX && clip.originY + clip.sizeY <= area.originY + area.sizeY;
}
} // namespace Korva::Graphics
