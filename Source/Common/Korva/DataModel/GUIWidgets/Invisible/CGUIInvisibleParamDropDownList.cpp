/*
 * Makes the held action the left action of an invisible button and lays a drop-down control over
 * that button's user control.
 */
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamDropDownList.h"

namespace Korva::DataModel::GUIWidgets {
CGUIInvisibleParamDropDownList::CGUIInvisibleParamDropDownList(ICaptureParam* param, System::ITimerProvider* timers,
                                                               System::IThreadInvoker* invoker)
    : THolder(invoker), CGUIInvisibleActionButton(&GetHeld(), nullptr),
      m_dropDown(&GetUserControl(), &GetUserControl(), GetHeld().GetControl(), timers)
{
  // The destructor takes this back, because the holder base, and the action with it, is destroyed
  // after the button.
  GetHeld().SetWidget(this);
  // Without a parameter the control starts unconnected.
  if (param != nullptr)
    GetHeld().GetControl().ConnectControlled(param);
}

CGUIInvisibleParamDropDownList::~CGUIInvisibleParamDropDownList() { GetHeld().SetWidget(nullptr); }
} // namespace Korva::DataModel::GUIWidgets
