#include "Products/Trellion/TrellionEditor.h"

#include "Platform/Lifetime/KeptUntilUnload.h"
#include "Products/Trellion/CTrellionEditorGUI.h"
#include "Products/Trellion/TrellionDefinition.h"

#include "Korva/AppEngine/HostingActions/HostingActionTypes.h"
#include "Korva/AppEngine/HostingGUI/CCellEditorWindow.h"
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidgetFactory.h"
#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"
#include "Korva/Audio/PluginHost/Loaders/CAudioPlayerLoader.h"
#include "Korva/Audio/Plugin/Settings/PluginFolders.h"
#include "Korva/Audio/Plugin/Settings/IPackageInfo.h"
#include "Korva/Audio/PluginHost/Scanning/CPluginsScanner.h"
#include "Korva/System/Files/StandardFolders.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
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

std::string GetCellAudioFileTypes()
{
  constexpr std::string_view kSuffix = "_file_loader";
  std::string types;
  for (const std::string_view name : Korva::Audio::DSP::kAudioPlayerLoaderNames)
  {
    const std::string extension(name.substr(0, name.size() - kSuffix.size()));
    std::string capitals = extension;
    std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const std::string& spelling : {extension, capitals})
      types += (types.empty() ? "*." : ",*.") + spelling;
  }
  return types;
}

std::string GetPluginScanFolder(EDeliverable deliverable)
{
  if (deliverable != EDeliverable::kStandalone)
    return "";
  char* cache = nullptr;
  Korva::System::GetUserCacheFolder(cache);
  const std::unique_ptr<char[]> owned(cache);
  if (owned == nullptr)
    return "";
  Korva::Core::CCharString folder = Korva::Audio::Plugin::GetVendorFolderPath(
      owned.get(), GetPackageInfo().GetVendor(), "Trellion", Korva::Audio::Plugin::EFolderCreation::kNone);
  Korva::Audio::Plugin::AppendPluginPath(folder, "Plug-In Scan");
  return folder.GetString();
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
  // A gesture on a cell plug-in's own parameter is an edit of the product's
  // state: the editor's change command makes it an undo step of its own.
  for (auto& [name, factory] : Korva::AppEngine::HostingActions::MakeHostingActionFactories(
           &editor->GetSkinCapture(), windows, &editor->GetHostedChangeCommand()))
    editor->RegisterCustomActionFactory(name, factory.release(), /*owned=*/true);
  editor->SetDefine("TRELLION_INPUTS", std::to_string(GetInputChannelsCount(deliverable)).c_str());
  // The cells' "Scan Plug-Ins..." writes its records there and their
  // "Select" menu lists them; an empty folder leaves both out.
  const std::string scanFolder = GetPluginScanFolder(deliverable);
  editor->SetDefine("TRELLION_SCAN_FOLDER", scanFolder.c_str());
  editor->SetDefine("TRELLION_AUDIO_FILE_TYPES", GetCellAudioFileTypes().c_str());
  editor->SetDefine("TRELLION_SCAN_RECORDS",
                    scanFolder.empty() ? "" : (scanFolder + "/" + Korva::Audio::PluginHost::ScanCache::kPluginsFolder).c_str());
  return editor;
}

const Korva::AppEngine::ICustomWidgetFactory* GetPluginEditorWidgetFactory()
{
  return &Korva::Audio::PluginHost::CPluginEditorWidgetFactory::GetShared();
}

} // namespace PluginsFilters::TrellionDefinition
