/*
 * Joins a menu action to an image button. The holder is the first base, so the action exists
 * before the button receives its address and outlives the button part; the destructor therefore
 * clears its widget pointer.
 */
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageParamDropDownList.h"

namespace Korva::DataModel::GUIWidgets {
CGUIImageParamDropDownList::CGUIImageParamDropDownList(ICaptureParam* param, System::ITimerProvider* timers,
                                                       System::IThreadInvoker* invoker)
    : THolder(invoker), CGUIImageActionButton(&GetHeld(), nullptr),
      m_dropDown(&GetUserControl(), &GetUserControl(), GetHeld().GetControl(), timers)
{
  GetHeld().SetWidget(this);
  if (param != nullptr)
    GetHeld().GetControl().ConnectControlled(param);
}

CGUIImageParamDropDownList::~CGUIImageParamDropDownList() { GetHeld().SetWidget(nullptr); }
} // namespace Korva::DataModel::GUIWidgets
