/*
 * Wires one control and one pushed state into both drawing and input. The delegates are fetched
 * with CLightWidget:: because this class's own getters return m_user itself.
 */
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageParamButton.h"

namespace Korva::DataModel::GUIWidgets {
CGUIImageParamButton::CGUIImageParamButton(ICaptureParam* param)
    : m_control(param), m_state(*this), m_graphics(m_control, m_state),
      m_user(CLightWidget::GetMouseTarget(), CLightWidget::GetKeyboardTarget(), *this, m_control, m_state)
{
  SetAutoFocus(true);
  ConnectGraphics();
}

CGUIImageParamButton::~CGUIImageParamButton() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
