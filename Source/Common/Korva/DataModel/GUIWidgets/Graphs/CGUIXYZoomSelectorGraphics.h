#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Drawing/C2DRectangleGraphics.h"

namespace Korva::DataModel::GUIWidgets {
// The outline of a zoom selection: a one-pixel rectangle at a position, or
// nothing while its size is 0. GUI thread only.
class CGUIXYZoomSelectorGraphics : public Graphics::C2DGraphicsBase
{
public:
  CGUIXYZoomSelectorGraphics();
  ~CGUIXYZoomSelectorGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override { return m_outline.SetOpacity(opacity); }
  bool IsTransparent() override { return true; }

  // Redraws the old and then the new rectangle when it moves or resizes;
  // negative sizes are 0.
  void SetSelection(const Core::C2DRectangle& selection);
  Core::C2DRectangle GetSelection() const { return {m_position, m_outline.GetSize()}; }
  Graphics::C2DRectangleGraphics& GetOutline() { return m_outline; }

private:
  void RelayOutlineRedraw(const Core::C2DRectangle& area) { Redraw(area); }

  Core::C2DPoint m_position;
  Graphics::C2DRectangleGraphics m_outline;
  Core::TArgCommand<CGUIXYZoomSelectorGraphics, const Core::C2DRectangle&> m_relay{
      this, &CGUIXYZoomSelectorGraphics::RelayOutlineRedraw};
};
} // namespace Korva::DataModel::GUIWidgets
