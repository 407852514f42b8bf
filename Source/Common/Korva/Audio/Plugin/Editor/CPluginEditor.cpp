/*
 * Forwards a host's editor calls to the skin editor, keeping no state but the reference.
 */
#include "Korva/Audio/Plugin/Editor/CPluginEditor.h"

#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"

namespace Korva::Audio::Plugin {

Core::C2DSize CPluginEditor::GetSize() const
{
  return m_editor.GetSize();
}

Core::IEventProvider& CPluginEditor::GetSizeChangedEvent()
{
  return m_editor.GetSizeChangedEvent();
}

bool CPluginEditor::Open(void* parentView)
{
  const bool opened = m_editor.Open(parentView);
  // Runs whatever Open answered; the result is stored first so the caller still gets it.
  m_editor.Show(true);
  return opened;
}

void CPluginEditor::Close()
{
  m_editor.Close();
}

bool CPluginEditor::SetScaleFactor(double factor)
{
  return m_editor.SetHostZoom(factor);
}

} // namespace Korva::Audio::Plugin
