/*
 * Hands the mouse control the pad's own graphics as its measuring area and keeps that graphics
 * connected from construction to destruction.
 */
#include "Korva/DataModel/GUIWidgets/Pads/CGUIParamMouseCoordinates.h"

namespace Korva::DataModel::GUIWidgets {
CGUIParamMouseCoordinates::CGUIParamMouseCoordinates(ICaptureParam* x, ICaptureParam* y)
    : m_x(x), m_y(y), m_mouse(CLightWidget::GetMouseTarget(), m_graphics, m_x, m_y)
{
  ConnectGraphics();
}

CGUIParamMouseCoordinates::~CGUIParamMouseCoordinates() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
