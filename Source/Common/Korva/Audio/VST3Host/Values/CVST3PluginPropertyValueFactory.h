#pragma once

#include <string>

namespace Korva::Audio::VST3Host {
class CVST3PluginPropertyValue;

// One audio class a scan found in a VST3 bundle: what the scanner lists, and
// the value a cell gets when the user picks it.
class CVST3PluginPropertyValueFactory
{
public:
  CVST3PluginPropertyValueFactory() = default;
  CVST3PluginPropertyValueFactory(std::string path, std::string classIdText, std::string name, std::string vendor);

  const char* GetVendor() const { return m_vendor.c_str(); }
  const char* GetName() const { return m_name.c_str(); }
  // The reference's type id, "-" and the 32-digit class id.
  const char* GetUniqueId() const { return m_uniqueId.c_str(); }
  const char* GetPath() const { return m_path.c_str(); }
  const std::string& GetClassIdText() const { return m_classIdText; }
  // A new value owned by the caller. Without loading it only refers to the
  // class; with loading it holds the opened plug-in, and null is given when
  // it does not open.
  CVST3PluginPropertyValue* CreateValue(bool load) const;
  CVST3PluginPropertyValueFactory* Clone() const { return new CVST3PluginPropertyValueFactory(*this); }
  void Set(std::string path, std::string classIdText, std::string name, std::string vendor);

private:
  std::string m_vendor;
  std::string m_name;
  std::string m_path;
  std::string m_uniqueId;
  std::string m_classIdText;
};
} // namespace Korva::Audio::VST3Host
