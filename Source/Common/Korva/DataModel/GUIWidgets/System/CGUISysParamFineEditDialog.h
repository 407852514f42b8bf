#pragma once

#include "Korva/DataModel/Controls/IParamViewer.h"
#include "Korva/DataModel/GUIWidgets/System/CFineEditDialogBase.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"

namespace Korva::DataModel::GUIWidgets {
// The fine edit dialog of a parameter: its value typed into a field, titled
// with the parameter's name, written when editing ends. The control must
// outlive the dialog. GUI thread only.
class CGUISysParamFineEditDialog : public CFineEditDialogBase
{
public:
  explicit CGUISysParamFineEditDialog(Controls::IParamControl& control);
  ~CGUISysParamFineEditDialog() override;

  CGUISysParamTextEditBox& GetEditBox() { return m_edit; }

protected:
  std::string GetEditedName() override;
  void ConnectField() override;
  void DisconnectField() override { m_edit.GetTextControl().Disconnect(); }
  void BeginEdit() override { m_control.BeginCapture(); }
  void EndEdit() override { m_control.EndCapture(); }

private:
  CGUISysParamTextEditBox m_edit;
  Controls::IParamControl& m_control;
};
} // namespace Korva::DataModel::GUIWidgets
