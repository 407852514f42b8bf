/*
 * Builds a curve graph widget whose two viewers start on the same curve; it ignores the mouse.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CXYCurvesViewer.h"

namespace Korva::DataModel::GUIWidgets {
CXYCurvesViewer::CXYCurvesViewer(IConstCaptureCurve* curve) : m_x(curve), m_y(curve)
{
  SetMouseSensitive(false);
  ConnectGraphics();
}

CXYCurvesViewer::~CXYCurvesViewer() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
