/*
 * Builds a display-only track-and-thumb meter; its graphics listen for changes only, so the
 * starting state and value are read before they are connected.
 */
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamLinearMeter.h"

namespace Korva::DataModel::GUIWidgets {
CGUIImageParamLinearMeter::CGUIImageParamLinearMeter(IConstCaptureParam* param)
    : m_viewer(param), m_graphics(m_viewer, *this)
{
  m_graphics.UpdateState();
  m_graphics.UpdateValue();
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
