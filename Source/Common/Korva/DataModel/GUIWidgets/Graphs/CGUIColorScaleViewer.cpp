/*
 * Takes the scale out of mouse input and connects its graphics on construction, disconnecting them
 * before they are destroyed.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIColorScaleViewer.h"

namespace Korva::DataModel::GUIWidgets {
CGUIColorScaleViewer::CGUIColorScaleViewer(const Objects::IConstParamInfo* info) : m_config(info)
{
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUIColorScaleViewer::~CGUIColorScaleViewer() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
