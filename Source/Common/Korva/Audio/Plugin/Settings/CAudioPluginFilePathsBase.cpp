/*
 * Derives the stored paths of a layout from three starting folders: data, user data and
 * preferences. No setter reads what another one stored, so a derived constructor may call them in
 * any order, and a repeated call replaces the earlier paths. Files are joined as plain paths,
 * while subfolders go through MakeFolderForm so that a file name can be appended to them directly.
 */
#include "Korva/Audio/Plugin/Settings/CAudioPluginFilePathsBase.h"

#include "Korva/Audio/Plugin/Settings/PluginFolders.h"
#include "Korva/System/Files/FileSystem.h"

namespace Korva::Audio::Plugin {

namespace {

Core::CCharString Under(const char* folder, const char* first, const char* second = nullptr)
{
  Core::CCharString path(folder);
  AppendPluginPath(path, first);
  if (second != nullptr)
    AppendPluginPath(path, second);
  return path;
}

Core::CCharString FolderUnder(const char* folder, const char* name)
{
  Core::CCharString path = Under(folder, name);
  MakeFolderForm(path);
  return path;
}

} // namespace

void CAudioPluginFilePathsBase::SetDataFolderPaths(const char* dataFolder)
{
  m_dataFolder = dataFolder;
  m_modelFile = Under(dataFolder, "Model", "model.model");
  m_sharedModelFile = Under(dataFolder, "Model", "shared.model");
  m_globalModelFile = Under(dataFolder, "Model", "global.model");
  m_manualFile = Under(dataFolder, "manual.pdf");
  m_aboutFile = Under(dataFolder, "About", "about.xml");
  m_legalFolder = FolderUnder(dataFolder, "Legal");
  m_factorySkinsFolder = FolderUnder(dataFolder, "Skins");
  // Must follow the assignment of the skins folder: that text already ends with "/", so a plain
  // Append gives D/Skins/default.xml.
  m_defaultSkinFile = m_factorySkinsFolder;
  m_defaultSkinFile.Append("default.xml");
  m_factoryPresetsFolder = FolderUnder(dataFolder, "Presets");
}

void CAudioPluginFilePathsBase::SetUserFolders(const char* userData, bool create)
{
  // Cleared before the empty test, so a call without a folder also removes the paths of an earlier
  // call.
  m_userDataFolder.Clear();
  m_userSkinsFolder.Clear();
  m_userPresetsFolder.Clear();
  if (userData == nullptr || userData[0] == '\0')
    return;
  m_userDataFolder = userData;
  MakeFolderForm(m_userDataFolder);
  // Built from the member, not from userData, so both subfolders inherit its normalised form.
  m_userSkinsFolder = FolderUnder(m_userDataFolder.GetString(), "Skins");
  m_userPresetsFolder = FolderUnder(m_userDataFolder.GetString(), "Presets");
  if (create)
    for (const Core::CCharString* folder : {&m_userDataFolder, &m_userSkinsFolder, &m_userPresetsFolder})
      (void)System::CreateFolderRecursive(folder->GetString());
}

void CAudioPluginFilePathsBase::SetPreferencesPaths(const char* preferencesFolder)
{
  m_globalPreferencesFile.Clear();
  m_preferencesFolder.Clear();
  if (preferencesFolder == nullptr || preferencesFolder[0] == '\0')
    return;
  m_globalPreferencesFile = Under(preferencesFolder, "global.pref");
  m_preferencesFolder = preferencesFolder;
  MakeFolderForm(m_preferencesFolder);
}

} // namespace Korva::Audio::Plugin
