/*
 * Builds a knob that shows a parameter as film-strip frames and lets separate mouse and keyboard
 * handlers change it.
 */
#include "Korva/DataModel/GUIWidgets/Knobs/CGUIImageParamKnob.h"

namespace Korva::DataModel::GUIWidgets {
CGUIImageParamKnob::CGUIImageParamKnob(ICaptureParam* param, System::ITimerProvider* timers)
    : m_control(param), m_state(*this), m_graphics(m_control, m_state),
      m_mouse(CLightWidget::GetMouseTarget(), *this, m_control, &m_state, timers),
      m_keys(CLightWidget::GetKeyboardTarget(), *this, m_control)
{
  SetAutoFocus(true);
  ConnectGraphics();
  m_graphics.SetImagesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob() { DisconnectGraphics(); }

// Both handlers get the same range, so that a drag and a key step are measured alike.
void CGUIImageParamKnob::SetPixelRange(int pixels)
{
  m_mouse.SetPixelRange(pixels);
  m_keys.SetPixelRange(pixels);
}
} // namespace Korva::DataModel::GUIWidgets
