/*
 * Connects the drawer once the viewer it reads is built, and disconnects it before either is
 * destroyed.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUISurfaceColorMap.h"

namespace Korva::DataModel::GUIWidgets {
CGUISurfaceColorMap::CGUISurfaceColorMap(IConstCaptureSurface* surface) : m_viewer(surface)
{
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUISurfaceColorMap::~CGUISurfaceColorMap() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
