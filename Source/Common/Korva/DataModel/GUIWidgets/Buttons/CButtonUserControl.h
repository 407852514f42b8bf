#pragma once

#include "Korva/Core/Values/CEnable.h"
#include "Korva/DataModel/Controls/IParamViewer.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

#include <cstdint>

namespace Korva::DataModel::GUIWidgets {
// The input of a parameter button: each click (released over the widget)
// or Return, arrow or page key steps the parameter to its next position,
// from the last back to the first when looping; a reset by modifier click,
// right button or "d". Press to release is one capture. The enable switch is
// the default-keys switch. GUI thread only.
class CButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget, public Core::CEnable
{
public:
  CButtonUserControl(GUI::IMouseTarget* mouseDelegate, GUI::IKeyboardTarget* keysDelegate, GUI::ILightWidget& widget,
                     Controls::IParamControl& control, CPushableWidgetState& pushed);

  void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
  void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
  void OnRightButtonDown(const GUI::IMouseEvent& event) override;
  void OnRightButtonUp(const GUI::IMouseEvent& event) override;
  void OnMouseEnter(const GUI::IMouseEvent& event) override;
  void OnMouseLeave(const GUI::IEvent& event) override;
  void OnKeyDown(const GUI::IKeyEvent& event) override;
  void OnKeyUp(const GUI::IKeyEvent& event) override;
  bool HandlesKey(const GUI::IKeyEvent& event) override;

  void SetLoop(bool loop) { m_loop = loop; }
  bool IsLoop() const { return m_loop; }
  void SetResetModifierKey(int modifier) { m_resetModifier = modifier; }
  // Pushes or releases; a release with apply steps the parameter first.
  void SetPushedState(bool pushed, bool apply);
  // The next position, inside the current capture.
  void Step();

private:
  bool IsPushed() const { return m_pushed.GetValue() == PushableWidget::kPushed; }
  void Push();
  void ResetAsOneGesture();
  void Press(const GUI::IMouseEvent& event);
  static bool IsPushKey(const GUI::IKeyEvent& event);
  static bool IsResetKey(const GUI::IKeyEvent& event);

  GUI::ILightWidget& m_widget;
  bool m_resumeOnEnter = false;
  Controls::IParamControl& m_control;
  CPushableWidgetState& m_pushed;
  bool m_loop = true;
  std::int32_t m_resetModifier = 0;
};
} // namespace Korva::DataModel::GUIWidgets
