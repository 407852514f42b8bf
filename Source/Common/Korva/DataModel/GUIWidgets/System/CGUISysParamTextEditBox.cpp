/*
 * Builds the held text control before the text box base that is given it, following the base
 * order.
 */
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"

namespace Korva::DataModel::GUIWidgets {
CGUISysParamTextEditBox::CGUISysParamTextEditBox(ICaptureParam* param, System::IThreadInvoker* invoker)
    : THolder(param, invoker), CTextEditBoxBase(GetHeld())
{
  SetChangeOnType(false);
}
} // namespace Korva::DataModel::GUIWidgets
