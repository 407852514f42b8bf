// The load-plug-in action's hosted preset files: the plug-in's own loader
// and saver behind file dialogs, the last file used proposed again.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/GUIActions/IDialogFactory.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"
#include "Korva/System/Files/IFileLoader.h"
#include "Korva/System/Files/IFileSaver.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace Korva::AppEngine::HostingActions {
namespace {

// The dialog's start: the last preset file when it still exists, else the
// folder the plug-in names; its file types when the plug-in names them.
void Prepare(GUI::Dialogs::CFileDialog& dialog, const std::string& last, const char* folder, const char* filter)
{
  std::error_code error;
  if (!last.empty() && std::filesystem::exists(last, error))
    dialog.SetInitialFileName(last.c_str());
  else if (folder != nullptr && *folder != '\0')
    dialog.SetInitialDirectory(folder);
  if (filter != nullptr && *filter != '\0')
    dialog.SetFileTypes(filter, filter);
}

// The text before the first ";" without "*.": "*.fxp;*.fxb" gives "fxp".
std::string FirstExtension(const char* filter)
{
  std::string first = filter != nullptr ? filter : "";
  first = first.substr(0, first.find(';'));
  if (first.starts_with("*."))
    first.erase(0, 2);
  return first;
}

// Runs the dialog; the confirmed path, or empty.
std::string RunDialog(GUI::Dialogs::CFileDialog& dialog)
{
  char* chosen = nullptr;
  const bool ok = dialog.Run(chosen) && chosen != nullptr;
  const std::unique_ptr<char[]> path(chosen);
  return ok ? std::string(path.get()) : std::string();
}

} // namespace

bool CLoadAudioPluginAction::LoadHostedPreset()
{
  Audio::Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  System::IFileLoader* loader = plugin != nullptr ? plugin->GetPresetLoader() : nullptr;
  if (loader == nullptr)
    return false;
  GUIActions::IDialogFactory& dialogs = m_dialogs != nullptr ? *m_dialogs : GUIActions::GetToolkitDialogs();
  std::unique_ptr<GUI::Dialogs::CFileDialog> dialog = dialogs.CreateFileDialog(false);
  if (dialog == nullptr)
    return false;
  dialog->SetTitle("Open Preset File");
  dialog->SetTreatPackagesAsDirectories(true);
  Prepare(*dialog, m_lastPresetFile, loader->GetDefaultFolder(), loader->GetFileFilter());
  const std::string path = RunDialog(*dialog);
  if (path.empty() || !loader->LoadFile(path.c_str()))
    return false;
  m_lastPresetFile = path;
  return true;
}

bool CLoadAudioPluginAction::SaveHostedPresetAs()
{
  Audio::Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  System::IFileSaver* saver = plugin != nullptr ? plugin->GetPresetSaver() : nullptr;
  if (saver == nullptr)
    return false;
  GUIActions::IDialogFactory& dialogs = m_dialogs != nullptr ? *m_dialogs : GUIActions::GetToolkitDialogs();
  std::unique_ptr<GUI::Dialogs::CFileDialog> dialog = dialogs.CreateFileDialog(true);
  if (dialog == nullptr)
    return false;
  dialog->SetTitle("Save Preset File");
  dialog->SetTreatPackagesAsDirectories(false);
  dialog->SetDefaultExtension(FirstExtension(saver->GetFileFilter()).c_str());
  Prepare(*dialog, m_lastPresetFile, saver->GetDefaultFolder(), saver->GetFileFilter());
  const std::string path = RunDialog(*dialog);
  if (path.empty() || !saver->SaveFile(path.c_str()))
    return false;
  m_lastPresetFile = path;
  return true;
}

} // namespace Korva::AppEngine::HostingActions
