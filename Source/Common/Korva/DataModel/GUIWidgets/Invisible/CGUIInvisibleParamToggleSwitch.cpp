/*
 * Builds a two-position switch on a parameter, with nothing drawn.
 */
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamToggleSwitch.h"

namespace Korva::DataModel::GUIWidgets {
// The qualified calls avoid the overrides, which would return m_user while it is still being
// built.
CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch(ICaptureParam* param)
    : m_control(param), m_state(*this),
      m_user(CLightWidget::GetMouseTarget(), CLightWidget::GetKeyboardTarget(), *this, m_control, &m_state)
{
  SetAutoFocus(true);
  m_user.SetTouchOption(false);
  m_control.SetPositionsCount(2);
  ConnectGraphics();
}

CGUIInvisibleParamToggleSwitch::~CGUIInvisibleParamToggleSwitch() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
