#pragma once

#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"

#include <cstdint>
#include <string>

namespace Korva::Audio::VSTHost {

// One plug-in a scan found in a VST2 module: what the scanner lists, and
// the value a cell gets when the user picks it.
class CVSTPluginPropertyValueFactory : public PluginHost::IAudioPluginPropertyValueFactory
{
public:
  CVSTPluginPropertyValueFactory() = default;
  CVSTPluginPropertyValueFactory(std::string path, int32_t uniqueID, std::string name, std::string vendor);

  const char* GetVendor() const override { return m_vendor.c_str(); }
  const char* GetName() const override { return m_name.c_str(); }
  // The unique id in decimal (0 for a plain module's only plug-in).
  const char* GetId() const override { return m_uniqueIDText.c_str(); }
  int32_t GetUniqueID() const { return m_uniqueID; }
  const char* GetPath() const override { return m_path.c_str(); }

  // A new value owned by the caller. Without loading it only refers to the
  // plug-in; with loading it holds the opened plug-in, and null is given
  // when it does not open. A negative unique id gives null.
  // The value is a CVSTPluginPropertyValue.
  PluginHost::IAudioPluginPropertyValue* CreatePropertyValue(bool load) const override;
  CVSTPluginPropertyValueFactory* Clone() const override { return new CVSTPluginPropertyValueFactory(*this); }

  void Set(std::string path, int32_t uniqueID, std::string name, std::string vendor);

private:
  std::string m_vendor;
  std::string m_name;
  std::string m_path;
  int32_t m_uniqueID = 0;
  std::string m_uniqueIDText = "0";
};

} // namespace Korva::Audio::VSTHost
