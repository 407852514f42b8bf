#pragma once

#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Graphics/Surfaces/Rectangle.h"

namespace Korva::Graphics {
class IDrawSurface;
class IFont;

// The process's measuring surface (a small bitmap's), remade when it is
// found in error. Callers hold GetMeasuringLock while they use it.
IDrawSurface* GetMeasuringSurface();
class CMeasuringLock
{
public:
  CMeasuringLock();
  ~CMeasuringLock();
  CMeasuringLock(const CMeasuringLock&) = delete;
  CMeasuringLock& operator=(const CMeasuringLock&) = delete;
};

// The typographic-line extents of the text in the font (the surface's own
// font when none is given), measured on the surface or, without one, on the
// shared measuring surface under its lock. The scale hints the font as it
// will be drawn at that scale; the result stays in unscaled units.
Geometry::Rectangle<double> MeasureText(const char* text, const IFont* font, IDrawSurface* surface, double scale);
// The measured size plus a 3-unit margin, rounded half away from zero.
Core::C2DSize MeasureTextSize(const char* text, const IFont* font, IDrawSurface* surface, double scale);
} // namespace Korva::Graphics
