#pragma once

#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValueFactory.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"

#include <functional>
#include <string>
#include <vector>

namespace Korva::Audio::VSTHost {

// Makes a cell's value from a VST2 module the user drops or opens: its only
// plug-in, or the one the user chooses among a shell's.
class CVSTPluginPropertyLoader : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
  static const char* GetClassId() { return "{E7787AC0-ACF0-4D05-835B-2B2873E09513}"; }
  // The index of the plug-in chosen among several, or -1 when the user
  // cancels. The GUI installs one; without one a shell cannot be loaded.
  using CShellChooser = std::function<int(const std::vector<CVSTPluginPropertyValueFactory>&)>;

  CVSTPluginPropertyLoader();
  void SetShellChooser(CShellChooser chooser) { m_chooser = std::move(chooser); }

  // Null when nothing could be loaded (GetLastError says why) or the choice
  // was cancelled (no error).
  DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
  const std::string& GetLastError() const { return m_lastError; }

private:
  CShellChooser m_chooser;
  std::string m_lastError;
};

} // namespace Korva::Audio::VSTHost
