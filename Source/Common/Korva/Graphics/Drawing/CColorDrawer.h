/*
 * Declares a background fill that keeps its own colour and opacity and takes its size and redraw
 * event from C2DGraphicsBase.
 */
#pragma once

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"

namespace Korva::Graphics {
// A solid colour fill (a background).
class CColorDrawer : public C2DGraphicsBase
{
public:
  CColorDrawer(const Core::CColor& colour, bool opaque) : m_colour(colour), m_opaque(opaque) {}

  void Draw(IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint&) override { return m_opaque; }
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return false; }

  void SetColor(const Core::CColor& colour);
  const Core::CColor& GetColor() const { return m_colour; }

private:
  Core::CColor m_colour;
  // The hit test's answer for every point, with no check against the size; painting does not read
  // it.
  bool m_opaque;
  double m_opacity = 1.0;
};
} // namespace Korva::Graphics
