// The load-plug-in action's "Rename...": the cell's custom name edited in a
// small field where the menu opened.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/DataModel/Controls/CBaseStringViewer.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysStringFineEditDialog.h"
#include "Korva/GUI/Interfaces/IWidget.h"

namespace Korva::AppEngine::HostingActions {

// Opens an edit field over m_customName at the widget's screen position plus the last mouse
// position: a widget at (400, 300) and a mouse at (20, 15) give (420, 315).
void CLoadAudioPluginAction::Rename()
{
  if (m_customName == nullptr || m_widget == nullptr)
    return;
  // The old window must go first: assigning the new control below would otherwise destroy the one
  // it still edits.
  DeleteRenameWindow();
  m_renameControl = std::make_unique<DataModel::Controls::CStringControl>(m_customName);
  m_renameWindow = std::make_unique<DataModel::GUIWidgets::CGUISysStringFineEditDialog>(*m_renameControl);
  m_renameWindow->SetEditWidth(120);
  const Core::C2DPoint origin = m_widget->GetScreenPosition();
  const Core::C2DPoint at(origin.GetX() + m_lastMouse.GetX(), origin.GetY() + m_lastMouse.GetY());
  (void)m_renameWindow->Open(m_widget->GetParentWindow(), at);
}

void CLoadAudioPluginAction::DeleteRenameWindow()
{
  // The window was built on a reference to the control, so it is destroyed before it.
  m_renameWindow.reset();
  m_renameControl.reset();
}

} // namespace Korva::AppEngine::HostingActions
