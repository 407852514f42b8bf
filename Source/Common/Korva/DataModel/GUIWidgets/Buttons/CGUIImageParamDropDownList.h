#pragma once

#include "Korva/Core/Lifetime/THolder.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CDropDownListButtonAction.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageActionButton.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CSkinParamDropDownUserControl.h"

namespace Korva::DataModel::GUIWidgets {
// A menu button drawn from state images: a click (or Return) opens the menu
// of its parameter's values, the wheel and the keys step it, the right click
// resets it. GUI thread only.
class CGUIImageParamDropDownList : public Core::THolder<CDropDownListButtonAction, 0>, public CGUIImageActionButton
{
public:
  // Any may be null; the parameter is connected through GetMenuAction().GetControl().
  CGUIImageParamDropDownList(ICaptureParam* param, System::ITimerProvider* timers, System::IThreadInvoker* invoker);
  ~CGUIImageParamDropDownList() override;

  GUI::IMouseTarget* GetMouseTarget() override { return &m_dropDown; }
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_dropDown; }

  CDropDownListButtonAction& GetMenuAction() { return GetHeld(); }
  CSkinParamDropDownUserControl& GetDropDownControl() { return m_dropDown; }

private:
  CSkinParamDropDownUserControl m_dropDown;
};
} // namespace Korva::DataModel::GUIWidgets
