#pragma once

#include "Korva/Core/Values/CEnable.h"
#include "Korva/DataModel/Controls/IParamViewer.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CMouseWheelCaptureTimerHelper.h"
#include "Korva/GUI/CMouseTarget.h"

#include <cstdint>

namespace Korva::DataModel::GUIWidgets {
// In front of a menu button's action-button control: the wheel steps one
// position per notch (a burst is one capture), the right click resets, the
// arrows and "+" and "-" step and "d" resets; everything then goes on to
// the action button control. A parameter of fewer than two positions steps
// nowhere. GUI thread only.
class CSkinParamDropDownUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget, public Core::CEnable
{
public:
  CSkinParamDropDownUserControl(GUI::IMouseTarget* mouseDelegate, GUI::IKeyboardTarget* keysDelegate,
                                Controls::IParamControl& control, System::ITimerProvider* timers);

  void OnRightClick(const GUI::IMouseEvent& event) override;
  void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;
  void OnKeyDown(const GUI::IKeyEvent& event) override;
  void OnKeyUp(const GUI::IKeyEvent& event) override;
  bool HandlesKey(const GUI::IKeyEvent& event) override;
  void OnFocusLost(const GUI::IEvent& event) override;

  void SetReverseMouseWheel(bool reverse) { m_reverseWheel = reverse; }
  // 0 ends every wheel capture at once.
  void SetWheelEndCaptureDelay(int ms) { m_wheelDelayMs = ms; }

private:
  // By delta positions of the parameter's own count, in a capture the key's
  // release ends.
  void Step(double delta);
  static bool IsOwnKey(const GUI::IKeyEvent& event);

  std::int32_t m_wheelDelayMs = 200;
  Controls::IParamControl& m_control;
  bool m_reverseWheel = false;
  CMouseWheelCaptureTimerHelper m_wheel;
};
} // namespace Korva::DataModel::GUIWidgets
