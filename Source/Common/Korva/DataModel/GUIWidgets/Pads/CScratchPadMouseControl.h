#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/DataModel/Controls/IParamViewer.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CMouseWheelCaptureTimerHelper.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

#include <cstdint>
#include <memory>

namespace Korva::DataModel::GUIWidgets {
class CFineEditDialogSlot;

// The mouse of the XYZ pads: a drag moves X and Y relative to where it
// started (upwards increases Y; Shift for fine, re-anchored when it changes),
// the wheel steps Z (a burst is one capture), a reset-modifier click or the
// right button resets all three, a double click opens Z's fine edit dialog.
// GUI thread only.
class CScratchPadMouseControl : public GUI::CMouseTarget
{
public:
  // The pushable state and the timer provider may be null.
  CScratchPadMouseControl(GUI::IMouseTarget* delegate, GUI::ILightWidget& widget, Controls::IParamControl& x,
                          Controls::IParamControl& y, Controls::IParamControl& z, CPushableWidgetState* pushed,
                          System::ITimerProvider* timers);
  CScratchPadMouseControl(const CScratchPadMouseControl&) = delete;
  CScratchPadMouseControl& operator=(const CScratchPadMouseControl&) = delete;
  ~CScratchPadMouseControl() override;

  void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
  void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
  void OnRightButtonDown(const GUI::IMouseEvent& event) override;
  void OnRightButtonUp(const GUI::IMouseEvent& event) override;
  bool OnDragDetect(const GUI::IMouseEvent& event) override;
  void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

  void SetXPixelRange(double pixels) { m_xRange = pixels; }
  void SetYPixelRange(double pixels) { m_yRange = pixels; }
  void SetZPixelRange(double pixels) { m_zRange = pixels; }
  double GetXPixelRange() const { return m_xRange; }
  double GetYPixelRange() const { return m_yRange; }
  double GetZPixelRange() const { return m_zRange; }
  void SetResetModifierKey(int modifier) { m_resetModifier = modifier; }
  void SetReverseMouseWheel(bool reverse) { m_reverseWheel = reverse; }
  void SetWheelEndCaptureDelay(int ms) { m_wheelDelayMs = ms; }
  void SetFineEditDialogEnabled(bool enabled) { m_fineEditEnabled = enabled; }
  bool IsDragging() const { return m_dragging; }
  CFineEditDialogSlot& GetFineEditDialog() { return *m_dialog; }

protected:
  Controls::IParamControl& GetX() { return m_x; }
  Controls::IParamControl& GetY() { return m_y; }
  GUI::ILightWidget& GetWidget() { return m_widget; }
  bool IsResetModifierDown(const GUI::IMouseEvent& event) const { return event.IsModifierDown(m_resetModifier); }

private:
  Core::C2DPoint ToScreen(const Core::C2DPoint& point) const;
  void SetFineFromShift(bool shift);

  std::int32_t m_wheelDelayMs = 200;
  GUI::ILightWidget& m_widget;
  Controls::IParamControl& m_x;
  Controls::IParamControl& m_y;
  Controls::IParamControl& m_z;
  CPushableWidgetState* m_pushed;
  bool m_dragging = false;
  bool m_fine = false;
  std::int32_t m_resetModifier = 0;
  bool m_reverseWheel = false;
  Core::C2DPoint m_anchorPoint;
  Core::C2DPoint m_lastPoint;
  double m_xAnchor = 0.0;
  double m_yAnchor = 0.0;
  double m_xRange = 40.0;
  double m_yRange = 40.0;
  double m_zRange = 40.0;
  bool m_fineEditEnabled = true;
  std::unique_ptr<CFineEditDialogSlot> m_dialog;
  CMouseWheelCaptureTimerHelper m_wheel;
};
} // namespace Korva::DataModel::GUIWidgets
