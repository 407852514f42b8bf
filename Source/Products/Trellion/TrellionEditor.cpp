#include "Products/Trellion/TrellionEditor.h"

#include "Platform/Lifetime/KeptUntilUnload.h"
#include "Products/Trellion/CTrellionEditorGUI.h"
#include "Products/Trellion/TrellionDefinition.h"

#include "Korva/AppEngine/HostingActions/HostingActionTypes.h"
#include "Korva/AppEngine/HostingGUI/CCellEditorWindow.h"
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidgetFactory.h"
#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"

#include <memory>
#include <string>
#include <utility>

namespace PluginsFilters::TrellionDefinition {

int GetInputChannelsCount(EDeliverable deliverable)
{
  switch (deliverable)
  {
  case EDeliverable::kStandalone: return 16;
  case EDeliverable::kEffect: return 9;
  case EDeliverable::kInstrument:
  case EDeliverable::kAUMIDIEffect:
  case EDeliverable::kAUInstrument:
  default: return 8;
  }
}

Korva::Audio::Plugin::ICustomPluginGUI* CreateEditor(const Korva::AppEngine::ICustomWidgetFactory* pluginEditorWidgets,
                                                     EDeliverable deliverable)
{
  return CreateEditorOver(std::make_unique<Korva::Audio::Plugin::CSkinWidgetEditorHost>(), pluginEditorWidgets,
                          deliverable);
}

Korva::Audio::Plugin::ICustomPluginGUI*
CreateEditorOver(std::unique_ptr<Korva::Audio::Plugin::IEditorSkinHost> host,
                 const Korva::AppEngine::ICustomWidgetFactory* pluginEditorWidgets, EDeliverable deliverable)
{
  auto* editor = new CTrellionEditorGUI(std::move(host));
  if (pluginEditorWidgets != nullptr)
    editor->RegisterCustomWidgetFactory(kPluginEditorWidgetName, pluginEditorWidgets, /*owned=*/false);
  // The cells' editor windows: one maker for every editor of the process
  // (it keeps nothing of an editor), never destroyed, as the actions that
  // use it may outlive any one editor's skin; freed after the module's
  // static objects.
  static auto* windows = Korva::Platform::KeepUntilUnload(new Korva::Audio::PluginHost::CCellEditorWindowFactory());
  for (auto& [name, factory] :
       Korva::AppEngine::HostingActions::MakeHostingActionFactories(&editor->GetSkinCapture(), windows))
    editor->RegisterCustomActionFactory(name, factory.release(), /*owned=*/true);
  editor->SetDefine("TRELLION_INPUTS", std::to_string(GetInputChannelsCount(deliverable)).c_str());
  return editor;
}

const Korva::AppEngine::ICustomWidgetFactory* GetPluginEditorWidgetFactory()
{
  return &Korva::Audio::PluginHost::CPluginEditorWidgetFactory::GetShared();
}

} // namespace PluginsFilters::TrellionDefinition
