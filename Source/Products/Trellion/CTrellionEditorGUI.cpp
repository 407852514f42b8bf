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

// Installed before the skin loads: the skin's first values may already
// name missing plug-ins.
bool CTrellionEditorGUI::Open(void* parentView)
{
  KeepDialogs(true);
  const bool opened = CAudioPluginSkinGUI::Open(parentView);
  if (!opened)
    KeepDialogs(false);
  return opened;
}

void CTrellionEditorGUI::Close()
{
  CAudioPluginSkinGUI::Close();
  KeepDialogs(false);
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
