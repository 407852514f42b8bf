/*
 * Turns normalized values into premultiplied pixels and paints bitmaps stretched over a rectangle.
 * ColorMapPixel makes the pixel values, MarkPixelsWritten announces pixels that were written
 * directly, and PaintCells scales the chosen cells onto a surface.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/ColorMapPainting.h"

#include "Korva/Graphics/Bitmaps/IBitmap.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Korva::DataModel::GUIWidgets {
std::uint32_t ColorMapPixel(const Graphics::CHSVColorRange& range, double t, int alpha)
{
  // NaN is tested first, since comparisons with it are false and clamp would let it through.
  const Graphics::CHSVColorRange::CRGBBytes rgb = range.GetColorAt(std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0));
  // Opaque, premultiplying changes nothing: (c * 255 + 127) / 255 is c.
  if (alpha == 255)
    return 0xFF000000u | (static_cast<std::uint32_t>(rgb.red) << 16) | (static_cast<std::uint32_t>(rgb.green) << 8) |
           rgb.blue;
  // Adding 127 rounds to nearest: 201 at alpha 128 is 25728, and (25728 + 127) / 255 gives 101,
  // not 100.
  auto premultiplied = [alpha](std::uint8_t component) {
    return static_cast<std::uint32_t>((component * alpha + 127) / 255);
  };
  return (static_cast<std::uint32_t>(alpha) << 24) | (premultiplied(rgb.red) << 16) | (premultiplied(rgb.green) << 8) |
         premultiplied(rgb.blue);
}

void MarkPixelsWritten(Graphics::IBitmap& bitmap)
{
  // This surface is made only to carry the MarkDirty call.
  const std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
  if (surface)
    surface->MarkDirty();
}

void PaintCells(Graphics::IDrawSurface& surface, const Graphics::IBitmap& bitmap, const Core::C2DRectangle& source,
                const Core::C2DRectangle& destination, double opacity)
{
  if (source.GetWidth() <= 0 || source.GetHeight() <= 0 || destination.GetWidth() <= 0 ||
      destination.GetHeight() <= 0)
    return;
  // Keeps the translation, scale and clip below from outliving this call.
  const Graphics::CScopedDrawState saved(surface);
  surface.GetTransform().Translate(destination.GetX(), destination.GetY());
  // One unit is now one source cell: 4 cells over 200 pixels give a factor of 50.
  surface.GetTransform().Scale(double(destination.GetWidth()) / source.GetWidth(),
                               double(destination.GetHeight()) / source.GetHeight());
  surface.GetSource().SetBitmap(bitmap, source.GetX(), source.GetY(), Graphics::kExtendPad,
                                Graphics::kFilterBilinear);
  Graphics::IDrawPath& path = surface.GetPath();
  path.Clear();
  path.Rectangle(0, 0, source.GetWidth(), source.GetHeight());
  // The padding repeats the edge cells without end, so the clip holds the paint inside the
  // destination.
  surface.ClipWithPath();
  path.Clear();
  if (opacity < 1)
    surface.PaintWithAlpha(std::max(opacity, 0.0));
  else
    surface.Paint();
}

int AlphaOfOpacity(double opacity)
{
  // NaN counts as opaque; clamp would pass it on to the cast, where it has no defined result.
  if (std::isnan(opacity))
    return 255;
  // An opacity of 0.5 gives 127.5 + 0.5, so 128.
  return static_cast<int>(std::clamp(opacity, 0.0, 1.0) * 255 + 0.5);
}
} // namespace Korva::DataModel::GUIWidgets
