/*
 * Draws a model string's text: the viewer feeds the drawer, which is connected once set up and
 * disconnected before destruction.
 */
#include "Korva/DataModel/GUIWidgets/Text/CGUIStringViewer.h"

namespace Korva::DataModel::GUIWidgets {
CGUIStringViewer::CGUIStringViewer(IConstCaptureString* string, bool transparent, bool autoSize)
    : m_viewer(string), m_drawer(m_viewer, autoSize)
{
  m_drawer.SetTransparent(transparent);
  ConnectGraphics();
}

CGUIStringViewer::~CGUIStringViewer() { DisconnectGraphics(); }
} // namespace Korva::DataModel::GUIWidgets
