#pragma once

#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"

#include <memory>

namespace PluginsFilters {

// The product's editor: the skin editor of the plug-in framework that, while
// it is open, keeps the hosting core's dialogs installed (the shell choice,
// the load error, the missing plug-ins report), so that what a cell's load
// or a preset's read says reaches the user in the standalone program and in
// a host alike. GUI thread, as the base.
class CTrellionEditorGUI : public Korva::Audio::Plugin::CAudioPluginSkinGUI
{
public:
  explicit CTrellionEditorGUI(std::unique_ptr<Korva::Audio::Plugin::IEditorSkinHost> host);
  ~CTrellionEditorGUI() override;

  bool Open(void* parentView) override;
  void Close() override;

private:
  void KeepDialogs(bool keep);

  bool m_keepsDialogs = false;
};

} // namespace PluginsFilters
