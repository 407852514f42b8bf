/*
 * Both rulers connect their graphics in the constructor body and disconnect them before the
 * members are destroyed.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIRuler.h"

namespace Korva::DataModel::GUIWidgets {
CGUIRuler::CGUIRuler(const Objects::IConstParamInfo* info) : m_config(info)
{
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUIRuler::~CGUIRuler() { DisconnectGraphics(); }

// m_graphics keeps to the axis chosen here; m_viewer is declared first, so its configurations
// already exist.
CGUICurveRuler::CGUICurveRuler(IConstCaptureCurve* curve, bool yAxis)
    : m_viewer(curve), m_graphics(yAxis ? m_viewer.GetYConfig() : m_viewer.GetXConfig())
{
  m_graphics.SetOrientation(yAxis ? 1 : 0);
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUICurveRuler::~CGUICurveRuler() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
