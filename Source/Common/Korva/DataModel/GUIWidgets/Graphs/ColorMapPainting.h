#pragma once

#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/Graphics/Drawing/CHSVColorRange.h"

#include <cstdint>

namespace Korva::Graphics {
class IBitmap;
class IDrawSurface;
} // namespace Korva::Graphics

namespace Korva::DataModel::GUIWidgets {
// A premultiplied 32-bit pixel (alpha in the top byte, then red, green, blue)
// of the range's colour at t (clamped to 0..1; NaN is 0).
std::uint32_t ColorMapPixel(const Graphics::CHSVColorRange& range, double t, int alpha);

// The normalized value of v over [min, max]; v - min when the range is empty.
inline double NormalizedOver(double v, double min, double max) { return max != min ? (v - min) / (max - min) : v - min; }

// Tells the surfaces that read the bitmap that its pixels were written.
void MarkPixelsWritten(Graphics::IBitmap& bitmap);

// Paints the source cells of bitmap stretched over destination, bilinear,
// at opacity. Beyond the source's edges the filter sees its edge cells
// repeated, so the edges of a map stay as opaque as its middle.
void PaintCells(Graphics::IDrawSurface& surface, const Graphics::IBitmap& bitmap, const Core::C2DRectangle& source,
                const Core::C2DRectangle& destination, double opacity);

// The integer of alpha for an opacity: integer part of (opacity * 255 + 0.5),
// within 0..255.
int AlphaOfOpacity(double opacity);
} // namespace Korva::DataModel::GUIWidgets
