/*
 * Makes the plug-in's skin editor and hands it a new skin widget host, which passes to the editor
 * by unique_ptr.
 */
#include "Korva/AppEngine/PluginEditor/CreateAudioPluginSkinGUI.h"

#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"

#include <memory>

namespace Korva::Audio::Plugin {

ICustomPluginGUI* CreateAudioPluginSkinGUI()
{
  return new CAudioPluginSkinGUI(std::make_unique<CSkinWidgetEditorHost>());
}

} // namespace Korva::Audio::Plugin
