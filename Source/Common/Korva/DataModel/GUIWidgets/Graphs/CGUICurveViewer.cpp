/*
 * Connects the graphics once the members it draws from exist, and disconnects it before they are
 * destroyed.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveViewer.h"

namespace Korva::DataModel::GUIWidgets {
CGUICurveViewer::CGUICurveViewer(IConstCaptureCurve* curve) : m_viewer(curve)
{
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUICurveViewer::~CGUICurveViewer() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
