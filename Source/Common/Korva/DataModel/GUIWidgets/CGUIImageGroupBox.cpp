/*
 * Takes the box out of mouse input and keeps its graphics connected for its lifetime.
 */
#include "Korva/DataModel/GUIWidgets/CGUIImageGroupBox.h"

namespace Korva::DataModel::GUIWidgets {
CGUIImageGroupBox::CGUIImageGroupBox()
{
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUIImageGroupBox::~CGUIImageGroupBox() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
