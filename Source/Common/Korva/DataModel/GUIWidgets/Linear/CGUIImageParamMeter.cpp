/*
 * Joins a parameter viewer and a widget state to film-strip graphics, which stay connected until
 * the destructor and take no mouse input.
 */
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamMeter.h"

namespace Korva::DataModel::GUIWidgets {
CGUIImageParamMeter::CGUIImageParamMeter(IConstCaptureParam* param)
    : m_viewer(param), m_state(*this), m_graphics(m_viewer, m_state)
{
  ConnectGraphics();
  SetMouseSensitive(false);
}

CGUIImageParamMeter::~CGUIImageParamMeter() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
