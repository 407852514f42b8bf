#include "Korva/Audio/AUHost/CAUPluginPropertyValueFactory.h"

#include "Korva/Audio/AUHost/CAUPluginAdapter.h"
#include "Korva/Audio/AUHost/CAUPluginPropertyValue.h"

#include <memory>

namespace Korva::Audio::AUHost {
using namespace AU;

CAUPluginPropertyValueFactory::CAUPluginPropertyValueFactory(const AudioComponentDescription& description,
                                                             std::string name, std::string maker)
    : m_description(description), m_name(std::move(name)), m_maker(std::move(maker)),
      m_id(CAUPluginPropertyValue::ComponentTextId(description))
{
}

PluginHost::IAudioPluginPropertyValue* CAUPluginPropertyValueFactory::CreatePropertyValue(bool loadNow) const
{
  auto value = std::make_unique<CAUPluginPropertyValue>();
  if (loadNow)
  {
    if (!value->OpenPlugin(m_description, m_name))
      return nullptr;
  }
  else
    value->Describe(m_description, m_name);
  return value.release();
}

bool CAUPluginsIterator::IsAudioUnitType(uint32_t type)
{
  for (const char* code : {"aufx", "augn", "aumf", "aumi", "aumu", "aumx", "aupn"})
    if (type == (static_cast<uint32_t>(code[0]) << 24 | static_cast<uint32_t>(code[1]) << 16 |
                 static_cast<uint32_t>(code[2]) << 8 | static_cast<uint32_t>(code[3])))
      return true;
  return false;
}

void CAUPluginsIterator::Start()
{
  m_current = nullptr;
  Next();
}

void CAUPluginsIterator::Next()
{
  const AudioComponentDescription any{};
  // Start from the current one, or from the list's beginning after Start.
  AudioComponent at = m_current;
  do
  {
    at = AudioComponentFindNext(at, any);
    AudioComponentDescription description;
    if (at != nullptr && AudioComponentGetDescription(at, description) == noErr &&
        IsAudioUnitType(description.componentType))
    {
      std::string text;
      std::string name;
      std::string maker;
      if (AudioComponentCopyName(at, text) == noErr)
        SplitComponentName(text, name, maker);
      m_factory = CAUPluginPropertyValueFactory(description, name, maker);
      m_current = at;
      return;
    }
  } while (at != nullptr);
  m_current = nullptr;
}
} // namespace Korva::Audio::AUHost
