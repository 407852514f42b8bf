#pragma once

#include "Korva/DataModel/GUIWidgets/System/CFineEditDialogBase.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysStringEditBox.h"

namespace Korva::DataModel::GUIWidgets {
// The fine edit dialog of a string: the string follows every keystroke, in
// one capture of the control for the whole edit. The control must outlive
// the dialog. GUI thread only.
class CGUISysStringFineEditDialog : public CFineEditDialogBase
{
public:
  explicit CGUISysStringFineEditDialog(Controls::CStringControl& control);
  ~CGUISysStringFineEditDialog() override;

  CGUISysStringEditBox& GetEditBox() { return m_edit; }

protected:
  std::string GetEditedName() override;
  void ConnectField() override {}
  void DisconnectField() override {}
  void BeginEdit() override { m_control.BeginCapture(); }
  void EndEdit() override { m_control.EndCapture(); }

private:
  CGUISysStringEditBox m_edit;
  Controls::CStringControl& m_control;
};
} // namespace Korva::DataModel::GUIWidgets
