/*
 * Takes the grid out of mouse input and keeps its graphics connected until the widget is
 * destroyed.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveGridViewer.h"

namespace Korva::DataModel::GUIWidgets {
CGUICurveGridViewer::CGUICurveGridViewer(IConstCaptureCurve* curve) : m_viewer(curve)
{
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUICurveGridViewer::~CGUICurveGridViewer() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
