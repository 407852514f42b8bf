/*
 * Describes one plug-in found in a module and makes cell values from it, either as a bare
 * reference or with the plug-in opened.
 */
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValueFactory.h"

#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"

#include <memory>

namespace Korva::Audio::VSTHost {

CVSTPluginPropertyValueFactory::CVSTPluginPropertyValueFactory(std::string path, int32_t uniqueID, std::string name,
                                                               std::string vendor)
{
  Set(std::move(path), uniqueID, std::move(name), std::move(vendor));
}

void CVSTPluginPropertyValueFactory::Set(std::string path, int32_t uniqueID, std::string name, std::string vendor)
{
  m_path = std::move(path);
  m_uniqueID = uniqueID;
  // Set together with the number, because GetId hands out a pointer into this text.
  m_uniqueIDText = std::to_string(uniqueID);
  m_name = std::move(name);
  m_vendor = std::move(vendor);
}

PluginHost::IAudioPluginPropertyValue* CVSTPluginPropertyValueFactory::CreatePropertyValue(bool load) const
{
  if (m_uniqueID < 0)
    return nullptr;
  auto value = std::make_unique<CVSTPluginPropertyValue>();
  if (!load)
  {
    value->Describe(m_path, m_uniqueID, m_name);
    return value.release();
  }
  value->OpenPlugin(m_path, m_uniqueID);
  // If the plug-in did not open, the unique_ptr deletes the value on return; otherwise release
  // passes ownership to the caller.
  return value->GetPlugin() != nullptr ? value.release() : nullptr;
}

} // namespace Korva::Audio::VSTHost
