/*
 * Connects the grid's graphics after both axis configurations are built, and disconnects it before
 * they go.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIGrid.h"

namespace Korva::DataModel::GUIWidgets {
CGUIGrid::CGUIGrid(const Objects::IConstParamInfo* x, const Objects::IConstParamInfo* y) : m_x(x), m_y(y)
{
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUIGrid::~CGUIGrid() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
