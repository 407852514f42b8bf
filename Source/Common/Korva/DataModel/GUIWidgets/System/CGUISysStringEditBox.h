#pragma once

#include "Korva/Core/Lifetime/THolder.h"
#include "Korva/DataModel/Controls/CBaseStringViewer.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"

namespace Korva::DataModel::GUIWidgets {
// A text field on a model string, written on every keystroke.
class CGUISysStringEditBox : public Core::THolder<Controls::CStringControl, 0>, public GUI::Widgets::CTextEditBoxBase
{
public:
  explicit CGUISysStringEditBox(ICaptureString* string);

  Controls::CStringControl& GetStringControl() { return GetHeld(); }
};
} // namespace Korva::DataModel::GUIWidgets
