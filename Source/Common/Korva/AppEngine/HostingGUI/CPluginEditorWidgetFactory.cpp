/*
 * Turns the attributes of a skin element into the settings of a new CPluginEditorWidget. Missing
 * attributes become empty text or a switched-off option, and none of them makes the creation fail.
 */
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidgetFactory.h"

#include "Korva/AppEngine/HostingGUI/CPluginEditorWidget.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Platform/Lifetime/KeptUntilUnload.h"

#include <cstring>

namespace Korva::Audio::PluginHost {
namespace {

const char* TextOf(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  // Null must not get through: assigning it to a std::string or handing it to strcmp is undefined.
  const char* value = attributes.GetValue(name);
  return value != nullptr ? value : "";
}

// Only the exact word counts: "True" or "1" leave the option off.
bool IsExactlyTrue(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  return std::strcmp(TextOf(attributes, name), "true") == 0;
}

} // namespace

CPluginEditorWidgetFactory& CPluginEditorWidgetFactory::GetShared()
{
  // Skin editors keep pointers to it until the process ends, or the module
  // is unloaded.
  static auto* shared = Platform::KeepUntilUnload(new CPluginEditorWidgetFactory());
  return *shared;
}

Core::IMessageLog* CPluginEditorWidgetFactory::SetMessageLog(Core::IMessageLog* log)
{
  Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}

AppEngine::ICustomWidget*
CPluginEditorWidgetFactory::CreateWidget(const Containers::IConstNamedAttributes& attributes) const
{
  CPluginEditorWidget::SSettings settings;
  // An element without this attribute still gets its widget; the empty id shows up later, when
  // Connect reports it and answers false.
  settings.pluginPropertyId = TextOf(attributes, "plugin_property_id");
  settings.showPluginParamId = TextOf(attributes, "show_plugin_param_id");
  settings.genericEditorSkinPath = TextOf(attributes, "generic_editor_skin_path");
  settings.useGenericEditor = IsExactlyTrue(attributes, "use_generic_editor");
  settings.keepOpen = IsExactlyTrue(attributes, "keep_open");
  // The factory keeps no pointer to the widget, so its lifetime is up to the caller.
  return new CPluginEditorWidget(std::move(settings));
}

} // namespace Korva::Audio::PluginHost
