#pragma once

#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Core/Text/CCharString.h"

namespace Korva::Audio::Plugin {

// The stored paths of a layout, all empty until a derived layout fills them
// in its constructor; they never change afterwards.
class CAudioPluginFilePathsBase : public virtual IAudioPluginDataPath
{
public:
  ~CAudioPluginFilePathsBase() override = default;

  const char* GetModelFilePath() const override { return m_modelFile.GetString(); }
  const char* GetSharedModelFilePath() const override { return m_sharedModelFile.GetString(); }
  const char* GetGlobalModelFilePath() const override { return m_globalModelFile.GetString(); }
  const char* GetManualFilePath() const override { return m_manualFile.GetString(); }
  const char* GetAboutFilePath() const override { return m_aboutFile.GetString(); }
  const char* GetDefaultSkinFilePath() const override { return m_defaultSkinFile.GetString(); }
  const char* GetDataFolder() const override { return m_dataFolder.GetString(); }
  const char* GetFactoryPresetsFolder() const override { return m_factoryPresetsFolder.GetString(); }
  const char* GetFactorySkinsFolder() const override { return m_factorySkinsFolder.GetString(); }
  const char* GetLegalFolder() const override { return m_legalFolder.GetString(); }
  const char* GetGlobalPreferencesFilePath() const override { return m_globalPreferencesFile.GetString(); }
  const char* GetPreferencesFolder() const override { return m_preferencesFolder.GetString(); }
  const char* GetUserDataFolder() const override { return m_userDataFolder.GetString(); }
  const char* GetUserPresetsFolder() const override { return m_userPresetsFolder.GetString(); }
  const char* GetUserSkinsFolder() const override { return m_userSkinsFolder.GetString(); }
  const char* GetUserDocumentsFolder() const override { return m_userDocumentsFolder.GetString(); }
  const char* GetPluginKey() const override { return m_pluginKey.GetString(); }

protected:
  CAudioPluginFilePathsBase() = default;

  // The read-only paths under data folder D: models, manual, about page,
  // legal texts, skins and factory presets.
  void SetDataFolderPaths(const char* dataFolder);
  // The user data folder (in folder form) and its "Skins" and "Presets"
  // folders, each created with its missing parents when asked (failures
  // ignored). An empty userData leaves the three paths empty.
  void SetUserFolders(const char* userData, bool create);
  // "global.pref" in the preferences folder P, and P in folder form.
  void SetPreferencesPaths(const char* preferencesFolder);

  Core::CCharString m_modelFile;
  Core::CCharString m_sharedModelFile;
  Core::CCharString m_globalModelFile;
  Core::CCharString m_manualFile;
  Core::CCharString m_aboutFile;
  Core::CCharString m_defaultSkinFile;
  Core::CCharString m_dataFolder;
  Core::CCharString m_factoryPresetsFolder;
  Core::CCharString m_factorySkinsFolder;
  Core::CCharString m_legalFolder;
  Core::CCharString m_globalPreferencesFile;
  Core::CCharString m_preferencesFolder;
  Core::CCharString m_userDataFolder;
  Core::CCharString m_userPresetsFolder;
  Core::CCharString m_userSkinsFolder;
  Core::CCharString m_userDocumentsFolder;
  Core::CCharString m_pluginKey;
};

} // namespace Korva::Audio::Plugin
