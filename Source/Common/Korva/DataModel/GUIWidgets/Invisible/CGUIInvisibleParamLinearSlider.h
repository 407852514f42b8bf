#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CParamKnobKeyboardControl.h"
#include "Korva/DataModel/GUIWidgets/Linear/CParamSliderMouseTarget.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"

namespace Korva::DataModel::GUIWidgets {
// A slider over an area drawn by other means: a press jumps to the pressed
// point (y growing upwards when vertical) and drags on from there; the
// whole extent is the range, following the size. GUI thread only.
class CGUIInvisibleParamLinearSlider : public GUI::CLightWidget
{
public:
  CGUIInvisibleParamLinearSlider(ICaptureParam* param, System::ITimerProvider* timers);
  ~CGUIInvisibleParamLinearSlider() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_keys; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }

  void SetHorizontalDrag(bool horizontal);
  // Holds until the size next changes.
  void SetPixelRange(int pixels);
  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CParamSliderMouseTarget& GetMouseControl() { return m_mouse; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return m_keys; }

private:
  void OnSizeChanged();

  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  Graphics::C2DEmptyGraphics m_graphics{true, true};
  CParamSliderMouseTarget m_mouse;
  CParamKnobKeyboardControl m_keys;
  Core::TCommand<CGUIInvisibleParamLinearSlider> m_sizeListener{this, &CGUIInvisibleParamLinearSlider::OnSizeChanged};
};
} // namespace Korva::DataModel::GUIWidgets
