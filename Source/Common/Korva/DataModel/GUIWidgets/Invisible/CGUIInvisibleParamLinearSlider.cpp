/*
 * Builds a slider whose pixel range follows its size along the drag direction. A size change or a
 * new direction runs OnSizeChanged, which hands the width or height to mouse and keys through
 * SetPixelRange.
 */
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamLinearSlider.h"

namespace Korva::DataModel::GUIWidgets {
CGUIInvisibleParamLinearSlider::CGUIInvisibleParamLinearSlider(ICaptureParam* param, System::ITimerProvider* timers)
    : m_control(param), m_state(*this),
      m_mouse(CLightWidget::GetMouseTarget(), *this, m_control, &m_state, nullptr, timers),
      m_keys(CLightWidget::GetKeyboardTarget(), *this, m_control)
{
  SetAutoFocus(true);
  ConnectGraphics();
  GetSizeChangedEvent().AddListener(m_sizeListener);
}

CGUIInvisibleParamLinearSlider::~CGUIInvisibleParamLinearSlider()
{
  GetSizeChangedEvent().RemoveListener(&m_sizeListener);
  DisconnectGraphics();
}

void CGUIInvisibleParamLinearSlider::SetHorizontalDrag(bool horizontal)
{
  m_mouse.SetHorizontal(horizontal);
  // The other side counts now: a 20 by 100 area goes from 100 to 20 on turning horizontal,
  // replacing any range set by hand.
  OnSizeChanged();
}

void CGUIInvisibleParamLinearSlider::SetPixelRange(int pixels)
{
  m_mouse.SetPixelRange(pixels);
  m_keys.SetPixelRange(pixels);
}

void CGUIInvisibleParamLinearSlider::OnSizeChanged()
{
  const Core::C2DSize size = m_graphics.GetSize();
  SetPixelRange(m_mouse.IsHorizontal() ? size.width : size.height);
}
} // namespace Korva::DataModel::GUIWidgets
