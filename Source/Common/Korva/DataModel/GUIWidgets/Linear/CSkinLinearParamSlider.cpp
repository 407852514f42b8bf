/*
 * Joins one parameter control to the slider's graphics, mouse and keyboard handling. The track's
 * size event drives the pixel range of both input paths, so a drag over the value length covers
 * the whole parameter range outside fine mode. The destructor detaches the graphics and the
 * listener while the members are still alive.
 */
#include "Korva/DataModel/GUIWidgets/Linear/CSkinLinearParamSlider.h"

namespace Korva::DataModel::GUIWidgets {
CSkinLinearParamSlider::CSkinLinearParamSlider(ICaptureParam* param, System::ITimerProvider* timers)
    : m_control(param), m_state(*this), m_graphics(m_control, *this),
      m_mouse(CLightWidget::GetMouseTarget(), *this, m_control, &m_state, &m_graphics, timers),
      m_keys(CLightWidget::GetKeyboardTarget(), *this, m_control)
{
  m_graphics.GetTrack().GetSizeChangedEvent().AddListener(m_trackSizeListener);
  m_graphics.UpdateState();
  m_graphics.UpdateValue();
  SetAutoFocus(true);
  ConnectGraphics();
}

CSkinLinearParamSlider::~CSkinLinearParamSlider()
{
  DisconnectGraphics();
  m_graphics.GetTrack().GetSizeChangedEvent().RemoveListener(&m_trackSizeListener);
}

void CSkinLinearParamSlider::SetHorizontal(bool horizontal)
{
  // Both must agree, or the drag would follow one axis while the thumb moves along the other.
  m_graphics.GetTrack().SetHorizontal(horizontal);
  m_mouse.SetHorizontal(horizontal);
}

void CSkinLinearParamSlider::SetPixelRange(int pixels)
{
  m_mouse.SetPixelRange(pixels);
  m_keys.SetPixelRange(pixels);
}

void CSkinLinearParamSlider::OnTrackSizeChanged() { SetPixelRange(m_graphics.GetTrack().GetValueLength()); }
} // namespace Korva::DataModel::GUIWidgets
