#pragma once

#include "Korva/DataModel/Controls/CActionControl.h"
#include "Korva/GUI/Widgets/CButton.h"

namespace Korva::DataModel::GUIWidgets {
// A push button drawn by the toolkit that runs a model action, titled with
// the action's name and enabled with it. Clicks without an enabled action
// do nothing. GUI thread only.
class CGUISysActionButton : public GUI::Widgets::CButton
{
public:
  // May be null; connect later through GetActionControl.
  explicit CGUISysActionButton(Objects::IConstAction* action);
  ~CGUISysActionButton() override;

  void OnClicked() override;
  Controls::CActionControl& GetActionControl() { return m_control; }

private:
  void UpdateEnabled() { SetEnabled(m_control.IsEnabled()); }
  void UpdateText();

  Controls::CActionControl m_control;
  Core::TCommand<CGUISysActionButton> m_enabledListener{this, &CGUISysActionButton::UpdateEnabled};
  Core::TCommand<CGUISysActionButton> m_textListener{this, &CGUISysActionButton::UpdateText};
};
} // namespace Korva::DataModel::GUIWidgets
