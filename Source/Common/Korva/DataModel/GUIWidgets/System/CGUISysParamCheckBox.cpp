/*
 * Keeps the box and the parameter's position in step both ways: a position change sets the box,
 * and a click writes the box's new state back.
 */
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"

namespace Korva::DataModel::GUIWidgets {
CGUISysParamCheckBox::CGUISysParamCheckBox(ICaptureParam* param, bool buttonStyle)
    : CCheckBoxBase(buttonStyle), m_control(param)
{
  m_control.GetPositionChangedEvent().AddListener(m_positionListener);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox()
{
  m_control.GetPositionChangedEvent().RemoveListener(&m_positionListener);
}

bool CGUISysParamCheckBox::CreateNative(GUI::IWidget& parent)
{
  if (!CCheckBoxBase::CreateNative(parent))
    return false;
  FollowPosition();
  return true;
}

void CGUISysParamCheckBox::FollowPosition()
{
  const bool checked = m_control.GetPosition() > 0.5;
  // Exactly 0.5 counts as unchecked. Without a parameter the box keeps the state the user gave it,
  // as there is no position to follow.
  if (m_control.GetControlledParam() != nullptr && IsChecked() != checked)
    SetChecked(checked);
  Invalidate();
}

void CGUISysParamCheckBox::CEventsHandler::OnClicked()
{
  Controls::CParamControl& control = m_box.m_control;
  control.BeginCapture();
  control.SetPosition(control.GetPosition());
  control.SetPosition(m_box.IsChecked() ? 1.0 : 0.0);
  control.EndCapture();
}
} // namespace Korva::DataModel::GUIWidgets
