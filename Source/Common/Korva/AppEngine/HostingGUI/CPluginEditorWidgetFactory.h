#pragma once

#include "Korva/AppEngine/SkinUI/CustomWidgets/ICustomWidget.h"

namespace Korva::Audio::PluginHost {

// Makes the plug-in editor widgets of a skin's "PLUGIN_EDITOR_WIDGET"
// elements from their attributes ("plugin_property_id",
// "show_plugin_param_id", "keep_open", "generic_editor_skin_path",
// "use_generic_editor"). A skin editor registers the shared instance
// under kElementName without handing it over. GUI thread only.
class CPluginEditorWidgetFactory : public AppEngine::ICustomWidgetFactory
{
public:
  static constexpr const char kElementName[] = "PLUGIN_EDITOR_WIDGET";

  // The one factory of the process: made on first use, never destroyed.
  static CPluginEditorWidgetFactory& GetShared();

  // Kept and handed back; the factory logs nothing itself.
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
  AppEngine::ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) const override;

private:
  Core::IMessageLog* m_log = nullptr;
};

} // namespace Korva::Audio::PluginHost
