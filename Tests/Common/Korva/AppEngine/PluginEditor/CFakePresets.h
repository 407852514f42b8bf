/*
 * Replaces the preset store with one whose results a test can steer and inspect. Loads and saves
 * by path touch the real file system and leave their reason in loadError or saveError, which stay
 * readable until the next attempt overwrites them. The default preset and navigation work on flags
 * and counters only. Nothing here raises the preset changed event, so a test that alters the
 * current path has to refresh its editor itself.
 */
#pragma once

#include "Korva/Audio/Plugin/State/IPreset.h"
#include "Korva/Audio/Plugin/State/IPresetsManager.h"
#include "Korva/Containers/Folder.h"
#include "Korva/Core/Events/CEventProvider.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Testing {
using Audio::Plugin::IPreset;

class CNamedPreset : public IPreset
{
public:
  explicit CNamedPreset(std::string name) : m_name(std::move(name)) {}
  const char* GetName() const override { return m_name.c_str(); }
  bool Load() override { return true; }

private:
  std::string m_name;
};

// A list of presets named "<prefix>0", "<prefix>1", ...
class CPresetList : public Containers::IVector<IPreset>
{
public:
  // Adds to what is there and numbers from 0 each time: Fill(2, "A") called twice gives A0, A1,
  // A0, A1.
  void Fill(int count, const std::string& prefix)
  {
    for (int i = 0; i < count; ++i)
      m_presets.push_back(std::make_unique<CNamedPreset>(prefix + std::to_string(i)));
  }
  int GetCount() const override { return static_cast<int>(m_presets.size()); }
  // The index must lie between 0 and GetCount() - 1; it is not checked.
  const IPreset* GetAt(int index) const override { return m_presets[index].get(); }
  IPreset* GetAt(int index) override { return m_presets[index].get(); }

private:
  // Each preset is allocated on its own, so pointers from GetAt stay valid when the list grows.
  std::vector<std::unique_ptr<CNamedPreset>> m_presets;
};

// Returns a new[] array that the caller has to free with delete[]. The extra byte is the
// terminator: "Init" takes 5.
inline char* Copy(const std::string& text)
{
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A presets manager over files of a test folder: a load succeeds for a file
// that exists, a save writes the file unless the folder refuses it.
class CFakePresets : public Audio::Plugin::IPresetsManager
{
public:
  Containers::IVector<IPreset>& GetFactoryPresets() override { return factoryList; }
  const Containers::IFolder<int>& GetFactoryPresetsFolder() const override { return factoryFolder; }
  Containers::IVector<IPreset>& GetUserPresets() override { return userList; }
  const Containers::IFolder<int>& GetUserPresetsFolder() const override { return userFolder; }
  void RescanUserPresets() override {}
  void LoadPreviousPreset() override { ++navigations; }
  char* GetCurrentPresetName() override { return Copy(currentName); }
  char* GetCurrentPresetPath() override { return Copy(currentPath); }
  void LoadNextPreset() override { ++navigations; }
  int GetCurrentPresetIndex() override { return -1; }
  Core::IEventProvider& GetPresetChangedEvent() override { return m_changed; }
  void SetCurrentPresetPath(const char* path) override { currentPath = path; }
  bool SavePreset(const char* path, const char*) override
  {
    // Opening creates or empties the file but does not create missing folders, so a removed folder
    // makes the save fail.
    std::ofstream file(path);
    saveError = file ? "" : "No such file or directory";
    if (!file)
      return false;
    file << "<Preset/>";
    // Only saves that could open their file are listed.
    saved.push_back(path);
    return true;
  }
  bool LoadPreset(const char* path, const char*) override
  {
    // Listed before the check, so loaded holds failed attempts too, unlike saved.
    loaded.push_back(path);
    loadError = std::filesystem::exists(path) ? "" : "the file is missing";
    if (!loadError.empty())
      return false;
    // A failed load returns earlier and keeps the previous path.
    currentPath = path;
    return true;
  }
  bool SaveDefaultPreset() override
  {
    saveError = defaultSaves ? "" : "No space left on device";
    return defaultSaves;
  }
  Core::CCharString GetLastLoadError() const override { return loadError.c_str(); }
  Core::CCharString GetLastSaveError() const override { return saveError.c_str(); }
  bool LoadDefaultPreset() override { return false; }
  void DeleteDefaultPreset() override { ++defaultDeletes; }

  CPresetList factoryList;
  CPresetList userList;
  std::string currentName = "Init";
  std::string currentPath;
  std::vector<std::string> loaded;
  std::vector<std::string> saved;
  std::string saveError;
  std::string loadError;
  int navigations = 0;
  bool defaultSaves = true;
  int defaultDeletes = 0;

public:
  Containers::Folder<int> factoryFolder{"Factory"};
  Containers::Folder<int> userFolder{"User"};

private:
  Core::CEventProvider m_changed;
};

} // namespace Korva::Testing
