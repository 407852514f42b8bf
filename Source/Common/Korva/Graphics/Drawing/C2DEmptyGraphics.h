#pragma once

#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"

namespace Korva::Graphics {
// Draws nothing. With the hit-area flag it is opaque inside its size, so an
// invisible widget still receives the mouse.
class C2DEmptyGraphics : public C2DGraphicsBase
{
public:
  C2DEmptyGraphics(bool transparent, bool hitArea) : m_transparent(transparent), m_hitArea(hitArea) {}

  void Draw(IDrawSurface&) override {}
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double) override { return true; }
  bool IsTransparent() override { return m_transparent; }

private:
  bool m_transparent;
  bool m_hitArea;
};
} // namespace Korva::Graphics
