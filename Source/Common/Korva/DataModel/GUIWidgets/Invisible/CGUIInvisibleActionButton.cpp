/*
 * Wires two action controls to one mouse and keyboard handler and keeps the widget enabled just as
 * the left action is; the right one has no say in that.
 */
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleActionButton.h"

namespace Korva::DataModel::GUIWidgets {
CGUIInvisibleActionButton::CGUIInvisibleActionButton(Objects::IConstAction* left, Objects::IConstAction* right)
    : m_left(left), m_right(right), m_state(*this),
      m_user(CLightWidget::GetMouseTarget(), CLightWidget::GetKeyboardTarget(), *this, m_left, m_right, m_state)
{
  m_left.GetEnabledChangedEvent().AddListener(m_enabledListener);
  m_left.GetActionChangedEvent().AddListener(m_enabledListener);
  // The listeners hear only later changes, so the starting state is fetched here.
  UpdateEnabled();
  SetAutoFocus(true);
  ConnectGraphics();
}

CGUIInvisibleActionButton::~CGUIInvisibleActionButton()
{
  DisconnectGraphics();
  m_left.GetActionChangedEvent().RemoveListener(&m_enabledListener);
  m_left.GetEnabledChangedEvent().RemoveListener(&m_enabledListener);
}
} // namespace Korva::DataModel::GUIWidgets
