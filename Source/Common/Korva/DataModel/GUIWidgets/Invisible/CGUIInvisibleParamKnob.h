/*
 * Gives a knob's drag and key gestures to an area that has no picture of its own. Mouse input goes
 * to m_mouse and keys to m_keys; both are built on m_control, so they change the same parameter.
 */
#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CParamKnobKeyboardControl.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CParamKnobMouseControl.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"

namespace Korva::DataModel::GUIWidgets {
// The knob's gestures over an area drawn by other means. GUI thread only.
class CGUIInvisibleParamKnob : public GUI::CLightWidget
{
public:
  CGUIInvisibleParamKnob(ICaptureParam* param, System::ITimerProvider* timers);
  ~CGUIInvisibleParamKnob() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_keys; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }

  // Concerns the mouse only; for the keys, up and right step alike whatever the drag direction.
  void SetHorizontalDrag(bool horizontal) { m_mouse.SetHorizontal(horizontal); }
  // Sets mouse and keys together, unlike a call through GetMouseControl.
  void SetPixelRange(int pixels);
  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CParamKnobMouseControl& GetMouseControl() { return m_mouse; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return m_keys; }

private:
  // m_mouse and m_keys are built from these members, so they must stay declared below them.
  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  Graphics::C2DEmptyGraphics m_graphics{true, true};
  CParamKnobMouseControl m_mouse;
  CParamKnobKeyboardControl m_keys;
};
} // namespace Korva::DataModel::GUIWidgets
