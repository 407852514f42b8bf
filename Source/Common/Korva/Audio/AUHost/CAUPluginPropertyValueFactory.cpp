/*
 * Offers Audio Units as factories that make property values, from two sources: the system's
 * component list and the info file of one bundle. Both iterators refill a single factory as they
 * move, so a caller has to copy or clone what GetCurrent returns before calling Next. Type
 * filtering and name splitting are shared between them.
 */
#include "Korva/Audio/AUHost/CAUPluginPropertyValueFactory.h"

#include "Korva/Audio/AUHost/CAUPluginAdapter.h"
#include "Korva/Audio/AUHost/CAUPluginPropertyValue.h"

#include "Platform/AudioUnit/CAUBundleInfo.h"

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
    // A unit that is still on its way counts as opened, so the returned value may be loading. On
    // failure the unique_ptr deletes the value.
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
  // Zero fields act as wildcards in the component search, so the type is filtered below.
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
      // If the name cannot be copied, the unit is still listed, with empty names.
      if (AudioComponentCopyName(at, text) == noErr)
        SplitComponentName(text, name, maker);
      m_factory = CAUPluginPropertyValueFactory(description, name, maker);
      m_current = at;
      return;
    }
  } while (at != nullptr);
  // A null m_current means the end for IsDone but the list's beginning for Next, so calling Next
  // after the end starts over.
  m_current = nullptr;
}
void CAUPluginFileIterator::ReadEntries()
{
  // Set before reading, so a bundle that fails is not read again by a later Start.
  m_read = true;
  CAUBundleInfo info;
  if (!info.Read(m_bundlePath))
  {
    m_error = info.GetError();
    return;
  }
  for (const SAudioComponentEntry& entry : info.GetComponents())
  {
    // A component the system's list does not hold is left out; the bundle therefore has to be
    // registered before the first Start, as CAUPluginPropertyLoader does.
    if (!CAUPluginsIterator::IsAudioUnitType(entry.description.componentType) ||
        AudioComponentFindNext(nullptr, entry.description) == nullptr)
      continue;
    std::string name;
    std::string maker;
    SplitComponentName(entry.name, name, maker);
    m_entries.push_back({entry.description, name});
  }
  if (m_entries.empty())
    m_error = "the bundle holds no registered Audio Unit: " + m_bundlePath;
}

void CAUPluginFileIterator::Start()
{
  if (!m_read)
    ReadEntries();
  m_index = m_entries.empty() ? -1 : 0;
  TakeCurrent();
}

void CAUPluginFileIterator::Next()
{
  if (m_index < 0)
    return;
  // With two entries the index goes 0, 1, -1, and -1 stays until the next Start.
  m_index = m_index + 1 < static_cast<int>(m_entries.size()) ? m_index + 1 : -1;
  TakeCurrent();
}

void CAUPluginFileIterator::TakeCurrent()
{
  // At -1 the factory keeps its last entry, but GetCurrent returns null.
  if (m_index >= 0)
  {
    const SEntry& entry = m_entries[static_cast<size_t>(m_index)];
    m_factory = CAUPluginPropertyValueFactory(entry.description, entry.name, "");
  }
}
} // namespace Korva::Audio::AUHost
