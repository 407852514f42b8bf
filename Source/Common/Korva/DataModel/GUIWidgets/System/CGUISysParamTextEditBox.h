#pragma once

#include "Korva/Core/Lifetime/THolder.h"
#include "Korva/DataModel/Controls/CBaseParamTextViewer.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"

namespace Korva::DataModel::GUIWidgets {
// A text field on a parameter: the parameter changes only when editing ends
// (Return, Tab, the focus going), through its own text conversion; a text it
// does not take is replaced by its value. GUI thread only.
class CGUISysParamTextEditBox : public Core::THolder<Controls::CParamTextControl, 0>,
                                public GUI::Widgets::CTextEditBoxBase
{
public:
  // The parameter may be null; the invoker (of the GUI thread) takes the
  // converter's deferred refreshes.
  CGUISysParamTextEditBox(ICaptureParam* param, System::IThreadInvoker* invoker);

  Controls::CParamTextControl& GetTextControl() { return GetHeld(); }
};
} // namespace Korva::DataModel::GUIWidgets
