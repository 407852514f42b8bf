/*
 * Turns one scanned class into a cell value, either as a mere reference or with the plug-in
 * opened.
 */
#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValueFactory.h"

#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValue.h"

#include <memory>

namespace Korva::Audio::VST3Host {
CVST3PluginPropertyValueFactory::CVST3PluginPropertyValueFactory(std::string path, std::string classIdText,
                                                                 std::string name, std::string vendor)
{
  Set(std::move(path), std::move(classIdText), std::move(name), std::move(vendor));
}

void CVST3PluginPropertyValueFactory::Set(std::string path, std::string classIdText, std::string name,
                                          std::string vendor)
{
  m_path = std::move(path);
  m_classIdText = std::move(classIdText);
  // Built from the member, since the parameter has already been moved from.
  m_uniqueId = std::string(CVST3PluginPropertyValue::GetClassId()) + "-" + m_classIdText;
  m_name = std::move(name);
  m_vendor = std::move(vendor);
}

CVST3PluginPropertyValue* CVST3PluginPropertyValueFactory::CreateValue(bool load) const
{
  // Held by a unique_ptr until it is handed out, so a value whose plug-in does not open is
  // destroyed here.
  auto value = std::make_unique<CVST3PluginPropertyValue>();
  if (!load)
  {
    // Only records path, class and name; the result is never null on this road.
    value->Describe(m_path, m_classIdText, m_name);
    return value.release();
  }
  return value->OpenPlugin(m_path, m_classIdText) ? value.release() : nullptr;
}
} // namespace Korva::Audio::VST3Host
