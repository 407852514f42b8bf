/*
 * Joins a held menu action to the invisible button. The holder is the first base, so the action
 * exists before the button that takes its address and is destroyed after it.
 */
#pragma once

#include "Korva/Core/Lifetime/THolder.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CDropDownListButtonAction.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleActionButton.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CSkinParamDropDownUserControl.h"

namespace Korva::DataModel::GUIWidgets {
// The menu button over an area drawn by other means. GUI thread only.
class CGUIInvisibleParamDropDownList : public Core::THolder<CDropDownListButtonAction, 0>,
                                       public CGUIInvisibleActionButton
{
public:
  CGUIInvisibleParamDropDownList(ICaptureParam* param, System::ITimerProvider* timers, System::IThreadInvoker* invoker);
  ~CGUIInvisibleParamDropDownList() override;

  // Replaces the button's own target, so input enters at m_dropDown, which was given the inherited
  // user control for both mouse and keys.
  GUI::IMouseTarget* GetMouseTarget() override { return &m_dropDown; }
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_dropDown; }

  CDropDownListButtonAction& GetMenuAction() { return GetHeld(); }
  CSkinParamDropDownUserControl& GetDropDownControl() { return m_dropDown; }

private:
  CSkinParamDropDownUserControl m_dropDown;
};
} // namespace Korva::DataModel::GUIWidgets
