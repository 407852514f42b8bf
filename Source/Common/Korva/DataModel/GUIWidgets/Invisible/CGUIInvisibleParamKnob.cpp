/*
 * Builds a knob that draws nothing, with separate mouse and keyboard handlers on one parameter
 * control.
 */
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamKnob.h"

namespace Korva::DataModel::GUIWidgets {
CGUIInvisibleParamKnob::CGUIInvisibleParamKnob(ICaptureParam* param, System::ITimerProvider* timers)
    : m_control(param), m_state(*this), m_mouse(CLightWidget::GetMouseTarget(), *this, m_control, &m_state, timers),
      m_keys(CLightWidget::GetKeyboardTarget(), *this, m_control)
{
  SetAutoFocus(true);
  ConnectGraphics();
}

CGUIInvisibleParamKnob::~CGUIInvisibleParamKnob() { DisconnectGraphics(); }

// The two handlers are told separately; setting just one would leave the other on its old range.
void CGUIInvisibleParamKnob::SetPixelRange(int pixels)
{
  m_mouse.SetPixelRange(pixels);
  m_keys.SetPixelRange(pixels);
}
} // namespace Korva::DataModel::GUIWidgets
