// The load-plug-in action's new cell values: a plug-in file chosen in a
// dialog and read by the cell property's loader for its extension, and the
// reset of the cell's mappings, bypass, name and colour that comes with one.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/GUIActions/CLaunchColorDialogAction.h"
#include "Korva/AppEngine/GUIActions/CObjectFileActions.h"
#include "Korva/AppEngine/GUIActions/IDialogFactory.h"
#include "Korva/AppEngine/HostingActions/IPluginEditorWindow.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/Audio/PluginHost/Scanning/ScanRecords.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

namespace Korva::AppEngine::HostingActions {
namespace {

using DataModel::Objects::IDynamicPropertyValueLoader;

// The loader name of a path's extension ("Plug.VST3" gives
// "vst3_file_loader"); empty without an extension.
std::string LoaderNameOf(const std::string& path)
{
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 >= path.size())
    return "";
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension + "_file_loader";
}

} // namespace

std::string CLoadAudioPluginAction::GetDefaultPluginFolder(const char* kind)
{
  // The user's own folder when it exists, else the system's.
  const std::string format = kind != nullptr ? kind : "";
  const char* leaf = format == "VST3" ? ".vst3" : format == "Audio Unit" ? ".au" : ".vst";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0')
  {
    std::error_code error;
    const std::filesystem::path user = std::filesystem::path(home) / leaf;
    if (std::filesystem::is_directory(user, error))
      return user.string();
  }
  return std::string("/usr/lib/") + (leaf + 1);
}

std::string CLoadAudioPluginAction::GetVSTFolder() const
{
  const char* paths = m_vstPaths != nullptr ? m_vstPaths->GetValue() : nullptr;
  if (paths == nullptr || *paths == '\0')
    return GetDefaultPluginFolder("VST");
  const std::string text = paths;
  return text.substr(0, text.find(';'));
}

void CLoadAudioPluginAction::SaveCellAs()
{
  if (m_saveCellAction != nullptr)
    m_saveCellAction->Execute();
}

bool CLoadAudioPluginAction::LoadCellFile(const char* path)
{
  // A cell saved under a record's name is read as the cell file it is.
  if (path != nullptr && IsScanRecordPath(path) && LoadScanRecord(path))
    return true;
  if (m_loadCellAction == nullptr || path == nullptr)
    return false;
  // A cell file is outside input: too large a file is not read, and what
  // the file makes of the cell must be a plug-in value of a registered
  // format (or the empty cell), else the cell goes back to what it held.
  std::error_code error;
  const auto bytes = std::filesystem::file_size(path, error);
  if (error || bytes > kMaxCellFileBytes)
  {
    Alert("Load File Error", "Could not load data from file.");
    return false;
  }
  const bool intoCell = m_cell != nullptr && IsCellFileOfCell();
  const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> previous(
      intoCell ? m_cell->GetValue().Clone() : nullptr);
  if (intoCell)
    m_cell->BeginCapture();
  const bool read = m_loadCellAction->GetLoader().LoadFromFile(path);
  const bool accepted = read && (!intoCell || IsAcceptedCellValue(m_cell->GetValue()));
  if (intoCell && !accepted && previous != nullptr && !IsSameCellValue(m_cell->GetValue(), *previous))
    m_cell->SetValue(*previous);
  if (intoCell)
    m_cell->EndCapture();
  if (!accepted)
  {
    Alert("Load File Error", "Could not load data from file.");
    return false;
  }
  m_selectedCellFile = path;
  (void)m_mapping.LearnParameter(-1);
  if (m_bypass != nullptr && IsAlive())
    SetCaptured(m_bypass, 0.0);
  if (m_window == nullptr || !m_window->IsVisible())
    ShowEditor(true, true);
  return true;
}

bool CLoadAudioPluginAction::IsScanRecordPath(const std::string& path)
{
  return path.ends_with(Audio::PluginHost::kScanRecordExtension);
}

bool CLoadAudioPluginAction::LoadScanRecord(const char* path)
{
  if (m_cell == nullptr)
    return false;
  // A record is not a cell file: it holds the plug-in in a group of its own
  // and names the plug-in without opening it. Its value opens it here, as
  // a plug-in chosen in a file dialog does. False, with the cell as it was,
  // for a file that is no record (the reader refuses one too large).
  const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(Audio::PluginHost::ReadScanRecordPlugin(path));
  if (value == nullptr || !IsAcceptedCellValue(*value))
    return false;
  InstallCellValue(*value);
  m_selectedCellFile = path;
  return true;
}

bool CLoadAudioPluginAction::IsCellFileOfCell() const
{
  for (const auto& [name, value] : m_config.cellFileAttributes)
    if (name == "object_id")
      return value == m_config.pluginPropertyId;
  return false;
}

bool CLoadAudioPluginAction::IsSameCellValue(const DataModel::Objects::IDynamicPropertyValue& a,
                                             const DataModel::Objects::IDynamicPropertyValue& b)
{
  // Plug-in values never report themselves equal (every new one reloads);
  // two that share the running plug-in are the same cell.
  using Audio::PluginHost::IAudioPluginPropertyValue;
  const auto* pluginA = static_cast<const IAudioPluginPropertyValue*>(a.GetInterface(IAudioPluginPropertyValue::GetInterfaceId()));
  const auto* pluginB = static_cast<const IAudioPluginPropertyValue*>(b.GetInterface(IAudioPluginPropertyValue::GetInterfaceId()));
  if (pluginA != nullptr && pluginB != nullptr && pluginA->GetPlugin() != nullptr)
    return pluginA->GetPlugin() == pluginB->GetPlugin();
  return a.IsEqual(b);
}

bool CLoadAudioPluginAction::IsAcceptedCellValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
  const char* type = value.GetTypeId();
  if (type == nullptr)
    return false;
  if (std::string(type) == DataModel::Objects::CEmptyDynamicPropertyValue::GetClassId())
    return true;
  return value.GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()) != nullptr &&
         Runtime::IsObjectFactoryRegistered(type, Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId());
}

void CLoadAudioPluginAction::SetDialogs(GUIActions::IDialogFactory& dialogs)
{
  m_dialogs = &dialogs;
  if (m_saveCellAction != nullptr)
    m_saveCellAction->SetDialogs(dialogs);
  if (m_colorAction != nullptr)
    m_colorAction->SetDialogs(dialogs);
}

void CLoadAudioPluginAction::LoadPluginFile(const char* folder, const char* pattern, const char* kind)
{
  if (m_cell == nullptr)
    return;
  GUIActions::IDialogFactory& dialogs = m_dialogs != nullptr ? *m_dialogs : GUIActions::GetToolkitDialogs();
  std::unique_ptr<GUI::Dialogs::CFileDialog> dialog = dialogs.CreateFileDialog(false);
  if (dialog == nullptr)
    return;
  dialog->SetTitle(("Open " + std::string(kind) + " (64-bit)").c_str());
  dialog->SetInitialDirectory(folder);
  dialog->SetFileTypes((std::string(kind) + " Plug-In").c_str(), pattern);
  char* chosen = nullptr;
  const bool ok = dialog->Run(chosen) && chosen != nullptr;
  const std::unique_ptr<char[]> path(chosen);
  if (ok)
    (void)LoadPluginPath(path.get());
}

bool CLoadAudioPluginAction::LoadPluginPath(const char* path)
{
  if (m_cell == nullptr || path == nullptr)
    return false;
  const std::string name = LoaderNameOf(path);
  if (name.empty())
    return false;
  const Runtime::IClonableNamedObjectsFactory* metadata = m_cell->GetInfo().GetMetadata();
  void* item = DataModel::CreateMetadataItem(metadata, name.c_str(), IDynamicPropertyValueLoader::GetInterfaceId());
  if (item == nullptr)
    item = DataModel::CreateMetadataItem(metadata, "ANY_file_loader", IDynamicPropertyValueLoader::GetInterfaceId());
  if (item == nullptr)
    return false;
  auto* loader = static_cast<IDynamicPropertyValueLoader*>(item);
  // Why a plug-in did not load goes to the log; the alert only says it.
  loader->SetMessageLog(GetMessageLog());
  const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(loader->Load(path));
  if (value != nullptr && !value->IsEqual(m_cell->GetValue()))
    InstallCellValue(*value);
  DataModel::ReleaseMetadataItem<IDynamicPropertyValueLoader>(metadata, item,
                                                              IDynamicPropertyValueLoader::GetInterfaceId());
  return value != nullptr;
}

bool CLoadAudioPluginAction::LoadDroppedFile(const char* path)
{
  // The skin's drop target would set the loaded value into the property
  // itself: the cell would keep the old content's mappings, name and
  // colour, and a file that does not load would say nothing of why. The
  // drop is a gesture of the skin already: load and reset are one undo
  // step.
  return LoadPluginPath(path);
}

void CLoadAudioPluginAction::InstallCellValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
  if (m_cell == nullptr)
    return;
  const bool watching = WatchDelayedLoad(value);
  (void)m_mapping.LearnParameter(-1);
  if (m_bypass != nullptr && IsAlive())
    SetCaptured(m_bypass, 0.0);
  ResetCellDecorations();
  m_cell->BeginCapture();
  m_cell->SetValue(value);
  m_cell->EndCapture();
  // A value still loading says how it went when its load ends.
  if (!watching && (m_window == nullptr || !m_window->IsVisible()))
    ShowEditorOrLoadError(true, true);
}

void CLoadAudioPluginAction::SelectColor()
{
  if (m_colorAction != nullptr && HasColor())
    m_colorAction->Execute();
}

} // namespace Korva::AppEngine::HostingActions
