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

// The mouse half of a knob, shared by sliders, invisible knobs and parameter
// texts: a relative drag (pixel range pixels for the whole range, Shift for
// fine, re-anchored when Shift changes so the value never jumps), the wheel
// (a burst is one gesture, ended a delay after its last notch), a reset by
// modifier click or right button, and the fine edit dialog on a double
// click. Every gesture is one capture of the control. Each event goes to the
// delegate first. GUI thread only.
class CParamKnobMouseControl : public GUI::CMouseTarget
{
public:
  // All but the timer provider and the pushed state (either may be null)
  // must outlive the control.
  CParamKnobMouseControl(GUI::IMouseTarget* delegate, GUI::ILightWidget& widget, Controls::IParamControl& control,
                         CPushableWidgetState* pushed, System::ITimerProvider* timers);
  CParamKnobMouseControl(const CParamKnobMouseControl&) = delete;
  CParamKnobMouseControl& operator=(const CParamKnobMouseControl&) = delete;
  ~CParamKnobMouseControl() override;

  void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
  void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
  void OnRightButtonDown(const GUI::IMouseEvent& event) override;
  void OnRightButtonUp(const GUI::IMouseEvent& event) override;
  bool OnDragDetect(const GUI::IMouseEvent& event) override;
  void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

  void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
  bool IsHorizontal() const { return m_horizontal; }
  void SetPixelRange(int pixels) { m_pixelRange = pixels; }
  double GetPixelRange() const { return m_pixelRange; }
  // A modifier index (0 Option, 3 Control) that turns a left click into a reset.
  void SetResetModifierKey(int modifier) { m_resetModifier = modifier; }
  void SetReverseMouseWheel(bool reverse) { m_reverseWheel = reverse; }
  // 0 ends every wheel step's capture at once.
  void SetWheelEndCaptureDelay(int ms) { m_wheelDelayMs = ms; }
  void SetFineEditEnabled(bool enabled) { m_fineEditEnabled = enabled; }
  bool IsDragging() const { return m_dragging; }
  CFineEditDialogSlot& GetFineEditDialog() { return *m_dialog; }

protected:
  Controls::IParamControl& GetControl() { return m_control; }
  GUI::ILightWidget& GetWidget() { return m_widget; }
  bool IsResetModifierDown(const GUI::IMouseEvent& event) const { return event.IsModifierDown(m_resetModifier); }
  void CancelWheelTimer() { m_wheel.Cancel(); }

private:
  void SetFineFromShift(bool shift);
  Core::C2DPoint ToScreen(const Core::C2DPoint& point) const;
  void ResetAsOneGesture();

  bool m_fineEditEnabled = true;
  std::int32_t m_wheelDelayMs = 200;
  GUI::ILightWidget& m_widget;
  Controls::IParamControl& m_control;
  CPushableWidgetState* m_pushed;
  bool m_dragging = false;
  bool m_fineAtLastEvent = false;
  std::int32_t m_resetModifier = 0;
  bool m_reverseWheel = false;
  Core::C2DPoint m_dragOrigin;
  Core::C2DPoint m_lastPoint;
  double m_originPosition = 0.0;
  double m_pixelRange = 60.0;
  bool m_horizontal = false;
  std::unique_ptr<CFineEditDialogSlot> m_dialog;
  CMouseWheelCaptureTimerHelper m_wheel;
};
} // namespace Korva::DataModel::GUIWidgets
