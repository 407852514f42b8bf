#pragma once

#include "Korva/Audio/AUHost/CAUPluginPropertyValueFactory.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"

#include <functional>
#include <string>
#include <vector>

namespace Korva::Audio::AUHost {

// Makes a cell's value from an Audio Unit bundle the user drops or opens
// (a ".component" folder anywhere: it is made known to the system's list
// first): its only unit, or the one the user chooses among several. The
// value may still be loading (its unit arrives through its delayed load).
class CAUPluginPropertyLoader : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
  static const char* GetClassId() { return "{6D417F36-D3DA-4B72-A851-31C975FA50C9}"; }
  // The index of the unit chosen among several, or -1 when the user
  // cancels. The GUI installs one; without one such a bundle does not load.
  using CChooser = std::function<int(const std::vector<CAUPluginPropertyValueFactory>&)>;

  CAUPluginPropertyLoader();
  void SetChooser(CChooser chooser) { m_chooser = std::move(chooser); }

  // Null when nothing could be loaded (GetLastError says why) or the choice
  // was cancelled (no error).
  DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
  const std::string& GetLastError() const { return m_lastError; }

private:
  CChooser m_chooser;
  std::string m_lastError;
};

} // namespace Korva::Audio::AUHost
