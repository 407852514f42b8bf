#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CParamKnobKeyboardControl.h"
#include "Korva/DataModel/GUIWidgets/Linear/CParamSliderMouseTarget.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/DataModel/GUIWidgets/Linear/TGUISkinParamLinearMeterGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A track-and-thumb slider: the knob's gestures, a jump on a press beside
// the thumb, and a pixel range that follows the track's value length. GUI
// thread only.
class CSkinLinearParamSlider : public GUI::CLightWidget
{
public:
  // Either may be null.
  CSkinLinearParamSlider(ICaptureParam* param, System::ITimerProvider* timers);
  ~CSkinLinearParamSlider() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_keys; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }

  // The track's orientation and the drag's.
  void SetHorizontal(bool horizontal);
  // Holds until the track's size next changes.
  void SetPixelRange(int pixels);

  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CSkinParamLinearSliderGraphics& GetSliderGraphics() { return m_graphics; }
  CParamSliderMouseTarget& GetMouseControl() { return m_mouse; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return m_keys; }

private:
  void OnTrackSizeChanged();

  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  CSkinParamLinearSliderGraphics m_graphics;
  CParamSliderMouseTarget m_mouse;
  CParamKnobKeyboardControl m_keys;
  Core::TCommand<CSkinLinearParamSlider> m_trackSizeListener{this, &CSkinLinearParamSlider::OnTrackSizeChanged};
};
} // namespace Korva::DataModel::GUIWidgets
