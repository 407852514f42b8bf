/*
 * Makes the widget ignore the mouse and connects its graphics, disconnecting them before the
 * member is destroyed.
 */
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageGroupBox.h"

namespace Korva::DataModel::GUIWidgets {
CGUIImageGroupBox::CGUIImageGroupBox()
{
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUIImageGroupBox::~CGUIImageGroupBox() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
