#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamToggleSwitch.h"

namespace Korva::DataModel::GUIWidgets {
CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(ICaptureParam* param)
    : m_control(param), m_state(*this), m_graphics(m_state),
      m_user(CLightWidget::GetMouseTarget(), CLightWidget::GetKeyboardTarget(), *this, m_control, &m_state)
{
  SetAutoFocus(true);
  // A touch must not turn into a click that would release at once.
  m_user.SetTouchOption(false);
  m_control.SetPositionsCount(2);
  ConnectGraphics();
}

CGUIImageParamToggleSwitch::~CGUIImageParamToggleSwitch() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
