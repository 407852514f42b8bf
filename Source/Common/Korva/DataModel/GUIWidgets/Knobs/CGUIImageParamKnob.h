#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CParamKnobKeyboardControl.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CParamKnobMouseControl.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/DataModel/GUIWidgets/States/TParamFilmStripGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// The rotary control of skins: a parameter shown as a film-strip frame per
// pushable state, changed by drag, wheel, keys, reset and the fine edit
// dialog. Starts with two frames and two positions. GUI thread only.
class CGUIImageParamKnob : public GUI::CLightWidget
{
public:
  // Either may be null; the parameter can be connected later through
  // GetControl.
  CGUIImageParamKnob(ICaptureParam* param, System::ITimerProvider* timers);
  ~CGUIImageParamKnob() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_keys; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }

  void SetHorizontalDrag(bool horizontal) { m_mouse.SetHorizontal(horizontal); }
  // The pixels of travel for the whole range, for the mouse and the keys.
  void SetPixelRange(int pixels);

  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CParamKnobGraphics& GetKnobGraphics() { return m_graphics; }
  CParamKnobMouseControl& GetMouseControl() { return m_mouse; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return m_keys; }

private:
  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  CParamKnobGraphics m_graphics;
  CParamKnobMouseControl m_mouse;
  CParamKnobKeyboardControl m_keys;
};
} // namespace Korva::DataModel::GUIWidgets
