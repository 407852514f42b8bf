/*
 * Points the field at the control once, at construction, so openings have nothing to connect.
 */
#include "Korva/DataModel/GUIWidgets/System/CGUISysStringFineEditDialog.h"

namespace Korva::DataModel::GUIWidgets {
CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(Controls::CStringControl& control)
    : CFineEditDialogBase(m_edit), m_edit(&control), m_control(control)
{
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog()
{
  // Closes while m_edit and this class's EndEdit can still be used.
  ShutDown();
}

std::string CGUISysStringFineEditDialog::GetEditedName()
{
  const char* name = m_edit.GetStringControl().GetInfo().GetName();
  return name != nullptr ? name : "";
}
} // namespace Korva::DataModel::GUIWidgets
