#include "Products/Trellion/CTrellionEditorGUI.h"

#include "Korva/AppEngine/HostingGUI/CPluginHostDialogs.h"

namespace PluginsFilters {

CTrellionEditorGUI::CTrellionEditorGUI(std::unique_ptr<Korva::Audio::Plugin::IEditorSkinHost> host)
    : CAudioPluginSkinGUI(std::move(host))
{
}

CTrellionEditorGUI::~CTrellionEditorGUI()
{
  KeepDialogs(false);
}

// The dialogs live while the editor's windows can: from the opening to the
// closing of its view. Reports made before (a host's state read at start)
// wait for them and show once they are given.
bool CTrellionEditorGUI::Open(void* parentView)
{
  const bool opened = CAudioPluginSkinGUI::Open(parentView);
  if (opened)
    KeepDialogs(true);
  return opened;
}

void CTrellionEditorGUI::Close()
{
  KeepDialogs(false);
  CAudioPluginSkinGUI::Close();
}

void CTrellionEditorGUI::KeepDialogs(bool keep)
{
  if (keep == m_keepsDialogs)
    return;
  m_keepsDialogs = keep;
  if (keep)
    Korva::Audio::PluginHost::CPluginHostDialogs::Retain();
  else
    Korva::Audio::PluginHost::CPluginHostDialogs::Release();
}

} // namespace PluginsFilters
