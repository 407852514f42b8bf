#pragma once

namespace Korva::Audio::Plugin {

// Where a plug-in's files lie: read-only data next to the module, per-user
// data and preferences in the user's folders. Every text belongs to the
// object and stays valid while it lives; paths use "/" and folders handed out
// as folders end with "/", except the data folder and the documents folder.
class IAudioPluginDataPath
{
public:
  virtual const char* GetModelFilePath() const = 0;
  virtual const char* GetSharedModelFilePath() const = 0;
  virtual const char* GetGlobalModelFilePath() const = 0;
  virtual const char* GetManualFilePath() const = 0;
  virtual const char* GetAboutFilePath() const = 0;
  virtual const char* GetDefaultSkinFilePath() const = 0;
  virtual const char* GetDataFolder() const = 0;
  virtual const char* GetFactoryPresetsFolder() const = 0;
  virtual const char* GetFactorySkinsFolder() const = 0;
  virtual const char* GetLegalFolder() const = 0;
  virtual const char* GetGlobalPreferencesFilePath() const = 0;
  virtual const char* GetPreferencesFolder() const = 0;
  virtual const char* GetUserDataFolder() const = 0;
  virtual const char* GetUserPresetsFolder() const = 0;
  virtual const char* GetUserSkinsFolder() const = 0;
  virtual const char* GetUserDocumentsFolder() const = 0;
  // Vendor, a middle word and a name joined by "_".
  virtual const char* GetPluginKey() const = 0;
  virtual ~IAudioPluginDataPath() = default;
};

} // namespace Korva::Audio::Plugin
