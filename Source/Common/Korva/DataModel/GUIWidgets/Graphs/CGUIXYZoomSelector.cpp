/*
 * Assembles the zoom pad: the graphics' outline and the mouse control share the widget's own six
 * parameter controls by reference.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIXYZoomSelector.h"

namespace Korva::DataModel::GUIWidgets {
CGUIXYZoomSelector::CGUIXYZoomSelector()
    : m_mouse(CLightWidget::GetMouseTarget(), m_graphics, m_x, m_y, {m_xZoom, m_yZoom, m_xOffset, m_yOffset})
{
  ConnectGraphics();
}

CGUIXYZoomSelector::~CGUIXYZoomSelector() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
