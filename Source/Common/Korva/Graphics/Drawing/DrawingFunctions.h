#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Graphics/Surfaces/DrawTypes.h"
#include "Korva/Graphics/Surfaces/Rectangle.h"

namespace Korva::Graphics {
class IBitmap;
class IDrawSurface;

// Pixel-aligned drawing in integer geometry. Each function starts a new path,
// so no stray segment leaks into the next shape; one-unit lines sit on pixel
// centres so they stay sharp.

// An opaque source at opacity 1 or more, else one of that alpha.
void SetSourceColor(IDrawSurface& surface, const Core::CColor& colour, double opacity);
// Line styles are not drawn; kept for the skins that set them.
void SetLineStyle(IDrawSurface& surface, int style);
void DrawLine(IDrawSurface& surface, const Core::C2DPoint& from, const Core::C2DPoint& to);
void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
// Strokes the rectangle's outer pixels at line width 1; nothing when smaller
// than one pixel either way.
void StrokeRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
void DrawBitmap(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                const Core::C2DPoint& destination, const Core::C2DSize& size);
void DrawBitmapScaled(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DRectangle& source,
                      const Core::C2DRectangle& destination, PatternFilter filter, double opacity);
// Intersects the clip with the rectangle.
void ClipToRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
// Removes the rectangle from the clip; leaves the fill rule at winding.
void ExcludeClipRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
bool IsClipEmpty(IDrawSurface& surface);
// True when the clip lies within the area (in user units), so that clipping
// to the area would take nothing away. The clip's extents are whole device
// pixels around it, so a clip with edges inside pixels may be answered false
// although it lies within: the answer is only ever safe.
bool IsClipWithin(IDrawSurface& surface, const Geometry::Rectangle<double>& area);
} // namespace Korva::Graphics
