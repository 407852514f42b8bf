/*
 * Gives editor tests a set of data paths derived from one root folder, and a small context object
 * carrying one named attribute. The paths are joined once, in the constructor, and kept as
 * strings; the getters only hand out pointers into them. A path object therefore has to outlive
 * whatever still uses a path it returned. Nothing here creates folders or files.
 */
#pragma once

#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDefaultSettings.h"
#include "Korva/Containers/CNamedAttributes.h"

#include <string>

namespace Korva::Testing {

// Data paths under one root folder: data in "<root>/data", per-user data in
// "<root>/user", with the factory and user skins and presets folders inside.
class CTestDataPaths : public Audio::Plugin::IAudioPluginDataPath
{
public:
  // The root comes without a trailing slash, since one is added here: "/tmp/t" gives "/tmp/t/data"
  // and "/tmp/t/user/Skins/". Skins and presets folders end in a slash, the data folder does not.
  explicit CTestDataPaths(const std::string& root)
      : m_data(root + "/data"),
        m_factorySkins(root + "/data/Skins/"),
        m_userSkins(root + "/user/Skins/"),
        m_factoryPresets(root + "/data/Presets/"),
        m_userPresets(root + "/user/Presets/"),
        m_defaultSkin(root + "/data/Skins/default.xml"),
        m_preferences(root + "/user/global.pref"),
        m_about(root + "/data/About/about.xml")
  {}
  // Locations that have no place under the root answer with an empty string, not null, so they can
  // still be read as C strings.
  const char* GetModelFilePath() const override { return ""; }
  const char* GetSharedModelFilePath() const override { return ""; }
  const char* GetGlobalModelFilePath() const override { return ""; }
  const char* GetManualFilePath() const override { return ""; }
  const char* GetAboutFilePath() const override { return m_about.c_str(); }
  const char* GetDefaultSkinFilePath() const override { return m_defaultSkin.c_str(); }
  const char* GetDataFolder() const override { return m_data.c_str(); }
  const char* GetFactoryPresetsFolder() const override { return m_factoryPresets.c_str(); }
  const char* GetFactorySkinsFolder() const override { return m_factorySkins.c_str(); }
  const char* GetLegalFolder() const override { return ""; }
  const char* GetGlobalPreferencesFilePath() const override { return m_preferences.c_str(); }
  const char* GetPreferencesFolder() const override { return ""; }
  const char* GetUserDataFolder() const override { return ""; }
  const char* GetUserPresetsFolder() const override { return m_userPresets.c_str(); }
  const char* GetUserSkinsFolder() const override { return m_userSkins.c_str(); }
  const char* GetUserDocumentsFolder() const override { return ""; }
  const char* GetPluginKey() const override { return "Vantrel_Audio_Trellion"; }

private:
  // The initialisers read only the root, not one another, so the order of these members does not
  // matter.
  std::string m_data, m_factorySkins, m_userSkins, m_factoryPresets, m_userPresets, m_defaultSkin, m_preferences, m_about;
};

// A stream context naming what a document is for.
inline Containers::CNamedAttributes MakeContext(const char* applicativeContext)
{
  Containers::CNamedAttributes context;
  context.SetValue("ApplicativeContext", applicativeContext);
  return context;
}

} // namespace Korva::Testing
