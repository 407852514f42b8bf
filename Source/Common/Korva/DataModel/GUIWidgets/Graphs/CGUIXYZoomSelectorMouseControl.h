#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIXYZoomSelectorGraphics.h"
#include "Korva/DataModel/GUIWidgets/Pads/CMouseCoordinatesMouseControl.h"

namespace Korva::DataModel::GUIWidgets {
// The controls a zoom selection writes: the zoom and offset of each axis.
struct CZoomControls
{
  Controls::CParamControl& xZoom;
  Controls::CParamControl& yZoom;
  Controls::CParamControl& xOffset;
  Controls::CParamControl& yOffset;
};

// Dragging with the left button selects a rectangle that becomes the new
// zoom and offset of both axes, so that it fills the view; a right click (or
// a left press with the reset key held) restores their defaults. The pointer
// is written to the x and y controls as over a mouse-coordinates area. One
// capture of the four controls from press to release. GUI thread only.
class CGUIXYZoomSelectorMouseControl : public CMouseCoordinatesMouseControl
{
public:
  CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* delegate, CGUIXYZoomSelectorGraphics& graphics,
                                 Controls::CParamControl& x, Controls::CParamControl& y, const CZoomControls& zoom);

  // A modifier index (GUI::Keys::kModifierAlt ... kModifierCtrl).
  void SetResetModifierKey(int modifier) { m_resetModifier = modifier; }

  void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
  bool OnDragDetect(const GUI::IMouseEvent& event) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
  void OnRightButtonDown(const GUI::IMouseEvent& event) override;
  void OnRightButtonUp(const GUI::IMouseEvent& event) override;

private:
  void BeginCapture();
  void EndCapture();
  void ResetToDefaults();
  void ApplySelection(const Core::C2DPoint& release);
  // The zoom written (and read back through the parameter's range), or the
  // computed one when the control is unbound.
  static double WriteZoom(Controls::CParamControl& control, double zoom);

  CGUIXYZoomSelectorGraphics& m_graphics;
  Controls::CParamControl& m_xCoordinate;
  Controls::CParamControl& m_yCoordinate;
  CZoomControls m_zoom;
  Core::C2DPoint m_press;
  bool m_selecting = false;
  int m_resetModifier = 0;
};
} // namespace Korva::DataModel::GUIWidgets
