/*
 * Builds a button on one parameter that takes mouse and keys but draws nothing.
 */
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamButton.h"

namespace Korva::DataModel::GUIWidgets {
// The qualified calls pass the base class's targets; the overrides would return m_user itself.
CGUIInvisibleParamButton::CGUIInvisibleParamButton(ICaptureParam* param)
    : m_control(param), m_state(*this),
      m_user(CLightWidget::GetMouseTarget(), CLightWidget::GetKeyboardTarget(), *this, m_control, m_state)
{
  SetAutoFocus(true);
  ConnectGraphics();
}

CGUIInvisibleParamButton::~CGUIInvisibleParamButton() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
