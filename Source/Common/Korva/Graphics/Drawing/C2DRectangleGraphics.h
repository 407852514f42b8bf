#pragma once

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"

namespace Korva::Graphics {
// A one-pixel rectangle outline (a frame).
class C2DRectangleGraphics : public C2DGraphicsBase
{
public:
  C2DRectangleGraphics() = default;

  void Draw(IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint&) override { return false; }
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return true; }

  void SetColor(const Core::CColor& colour);
  // Kept for the skins that set it; the outline is always solid.
  void SetLineStyle(int style) { m_lineStyle = style; }
  int GetLineStyle() const { return m_lineStyle; }

private:
  Core::CColor m_colour{255, 255, 255};
  int m_lineStyle = 0;
  double m_opacity = 1.0;
};
} // namespace Korva::Graphics
