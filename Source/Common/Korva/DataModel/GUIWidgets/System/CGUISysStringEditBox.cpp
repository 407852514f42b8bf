/*
 * Builds the held string control first, because the text box base is given it.
 */
#include "Korva/DataModel/GUIWidgets/System/CGUISysStringEditBox.h"

namespace Korva::DataModel::GUIWidgets {
CGUISysStringEditBox::CGUISysStringEditBox(ICaptureString* string) : THolder(string), CTextEditBoxBase(GetHeld())
{
  SetChangeOnType(true);
}
} // namespace Korva::DataModel::GUIWidgets
