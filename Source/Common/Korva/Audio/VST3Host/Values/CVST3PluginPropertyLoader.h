#pragma once

#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValueFactory.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"

#include <functional>
#include <string>
#include <vector>

namespace Korva::Audio::VST3Host {
// Makes a cell's value from a VST3 bundle the user drops or opens: its only
// audio class, or the one the user chooses among several.
class CVST3PluginPropertyLoader : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
  static const char* GetClassId() { return "{5B0B1FE2-600B-465C-8475-406D0F298701}"; }
  // The index of the class chosen among several, or -1 when the user
  // cancels. The GUI installs one; without one such a bundle cannot be loaded.
  using CClassChooser = std::function<int(const std::vector<CVST3PluginPropertyValueFactory>&)>;

  CVST3PluginPropertyLoader();
  void SetClassChooser(CClassChooser chooser) { m_chooser = std::move(chooser); }
  // Null when nothing could be loaded (GetLastError says why) or the choice
  // was cancelled (no error).
  DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
  const std::string& GetLastError() const { return m_lastError; }

private:
  CClassChooser m_chooser;
  std::string m_lastError;
};
} // namespace Korva::Audio::VST3Host
