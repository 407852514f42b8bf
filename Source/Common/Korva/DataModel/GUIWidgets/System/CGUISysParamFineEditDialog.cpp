/*
 * Binds the dialog's field to the control's parameter at construction and again at each opening,
 * because destroying the window disconnects it.
 */
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamFineEditDialog.h"

namespace Korva::DataModel::GUIWidgets {
CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl& control)
    : CFineEditDialogBase(m_edit), m_edit(nullptr, &GetThreadInvoker()), m_control(control)
{
  ConnectField();
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
  // Must run here: later the overrides of DisconnectField and EndEdit and the field itself are
  // gone.
  ShutDown();
}

void CGUISysParamFineEditDialog::ConnectField()
{
  m_edit.GetTextControl().ConnectControlled(m_control.GetControlledParam());
}

std::string CGUISysParamFineEditDialog::GetEditedName()
{
  const Objects::IConstParamInfo* info = m_control.GetParamInfo();
  const char* name = info != nullptr ? info->GetName() : nullptr;
  return name != nullptr ? name : "";
}
} // namespace Korva::DataModel::GUIWidgets
