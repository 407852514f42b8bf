// The load-plug-in action's new cell values: a plug-in file chosen in a
// dialog and read by the cell property's loader for its extension, and the
// reset of the cell's mappings, bypass, name and colour that comes with one.
#include "Korva/AppEngine/HostingActions/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/GUIActions/CLaunchColorDialogAction.h"
#include "Korva/AppEngine/GUIActions/CObjectFileActions.h"
#include "Korva/AppEngine/GUIActions/IDialogFactory.h"
#include "Korva/AppEngine/HostingActions/IPluginEditorWindow.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/IDynamicPropertyValueLoader.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace Korva::AppEngine::HostingActions {
namespace {

using DataModel::Objects::IDynamicPropertyValueLoader;

// The loader name of a path's extension ("Plug.VST3" gives
// "vst3_file_loader"); empty without an extension.
std::string LoaderNameOf(const std::string& path)
{
  // The last dot counts only after the last slash and with text behind it: "/My.Folder/Plug" and
  // "Plug." both give an empty name.
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 >= path.size())
    return "";
  std::string extension = path.substr(dot + 1);
  // tolower is undefined for negative values, so the lambda takes each byte as unsigned char; a
  // UTF-8 byte above 127 would be negative as a signed char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension + "_file_loader";
}

} // namespace

std::string CLoadAudioPluginAction::GetVSTFolder() const
{
  const char* paths = m_vstPaths != nullptr ? m_vstPaths->GetValue() : nullptr;
  if (paths == nullptr || *paths == '\0')
    return "/Library/Audio/Plug-Ins/VST";
  const std::string text = paths;
  // Only the first of the ";"-separated folders is used: "/A;/B" gives "/A". Without a ";" find
  // returns npos and substr keeps the whole text.
  return text.substr(0, text.find(';'));
}

void CLoadAudioPluginAction::SaveCellAs()
{
  if (m_saveCellAction != nullptr)
    m_saveCellAction->Execute();
}

void CLoadAudioPluginAction::LoadCellFile(const char* path)
{
  if (m_loadCellAction == nullptr || path == nullptr)
    return;
  m_selectedCellFile = path;
  // The load action takes its file from SetFilePath, so the path has to be set before Execute.
  m_loadCellAction->SetFilePath(path);
  m_loadCellAction->Execute();
  (void)m_mapping.LearnParameter(-1);
  if (m_bypass != nullptr && IsAlive())
    SetCaptured(m_bypass, 0.0);
  if (m_window == nullptr || !m_window->IsVisible())
    ShowEditor(true, true);
}

void CLoadAudioPluginAction::SetDialogs(GUIActions::IDialogFactory& dialogs)
{
  // Only the address is kept, so the factory has to outlive its use here. The save and colour
  // actions are given the same one.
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
  // Run hands over a new[] buffer. It is owned from here on even when Run reported failure, so a
  // path left by a cancelled dialog is freed too.
  const std::unique_ptr<char[]> path(chosen);
  if (ok)
    (void)LoadPluginPath(path.get());
}

// True means that a loader produced a value, not that the cell changed: a value equal to the
// present one also returns true.
bool CLoadAudioPluginAction::LoadPluginPath(const char* path)
{
  if (m_cell == nullptr || path == nullptr)
    return false;
  const std::string name = LoaderNameOf(path);
  if (name.empty())
    return false;
  const Runtime::IClonableNamedObjectsFactory* metadata = m_cell->GetInfo().GetMetadata();
  void* item = DataModel::CreateMetadataItem(metadata, name.c_str(), IDynamicPropertyValueLoader::GetInterfaceId());
  // A loader registered for the extension wins; the general one is asked only when there is none.
  // "Plug.vst3" tries "vst3_file_loader", then "ANY_file_loader".
  if (item == nullptr)
    item = DataModel::CreateMetadataItem(metadata, "ANY_file_loader", IDynamicPropertyValueLoader::GetInterfaceId());
  if (item == nullptr)
    return false;
  auto* loader = static_cast<IDynamicPropertyValueLoader*>(item);
  const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(loader->Load(path));
  // Choosing the plug-in the cell already holds must not go through InstallCellValue, which would
  // drop the mappings and reset the bypass and the cell's decorations.
  if (value != nullptr && !value->IsEqual(m_cell->GetValue()))
    InstallCellValue(*value);
  // The item goes back to the same metadata and under the same interface id it was created with.
  // No return may be added between its creation and this call, or the loader is never released.
  DataModel::ReleaseMetadataItem<IDynamicPropertyValueLoader>(metadata, item,
                                                              IDynamicPropertyValueLoader::GetInterfaceId());
  return value != nullptr;
}

void CLoadAudioPluginAction::InstallCellValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
  // The order matters. Mappings are stored as a cell and a parameter index, so LearnParameter(-1)
  // removes them before the new value is set; left in place, they would point at whatever
  // parameter has that index in the new plug-in. Bypass and decorations are also reset first, so
  // the new plug-in does not start with the old one's.
  if (m_cell == nullptr)
    return;
  (void)m_mapping.LearnParameter(-1);
  if (m_bypass != nullptr && IsAlive())
    SetCaptured(m_bypass, 0.0);
  ResetCellDecorations();
  m_cell->BeginCapture();
  m_cell->SetValue(value);
  m_cell->EndCapture();
  // An editor window that is already visible is left as it is.
  if (m_window == nullptr || !m_window->IsVisible())
    ShowEditorOrLoadError(true, true);
}

void CLoadAudioPluginAction::SelectColor()
{
  if (m_colorAction != nullptr && HasColor())
    m_colorAction->Execute();
}

} // namespace Korva::AppEngine::HostingActions
