#pragma once

#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValueFactory.h"
#include "Korva/Containers/IConstIterator.h"
#include "Platform/AudioUnit/AudioComponents.h"

#include <string>

namespace Korva::Audio::AUHost {

// What the scanner and the load action offer of one Audio Unit: its
// component description, its names and its component text id; a unit has
// no file of its own (no path).
class CAUPluginPropertyValueFactory final : public PluginHost::IAudioPluginPropertyValueFactory
{
public:
  CAUPluginPropertyValueFactory() = default;
  CAUPluginPropertyValueFactory(const AU::AudioComponentDescription& description, std::string name,
                                std::string maker);

  const char* GetVendor() const override { return m_maker.c_str(); }
  const char* GetName() const override { return m_name.c_str(); }
  const char* GetId() const override { return m_id.c_str(); }
  const char* GetPath() const override { return nullptr; }
  // With loadNow, null when the unit does not open.
  PluginHost::IAudioPluginPropertyValue* CreatePropertyValue(bool loadNow) const override;
  IAudioPluginPropertyValueFactory* Clone() const override { return new CAUPluginPropertyValueFactory(*this); }

  const AU::AudioComponentDescription& GetDescription() const { return m_description; }

private:
  AU::AudioComponentDescription m_description;
  std::string m_name;
  std::string m_maker;
  std::string m_id;
};

// The system's list of Audio Units: every registered component of an audio
// unit type ('aufx', 'augn', 'aumf', 'aumi', 'aumu', 'aumx', 'aupn'), in
// the list's order. GetCurrent answers the iterator's own factory, refilled
// for each entry; callers clone it to keep it.
class CAUPluginsIterator final : public Containers::IConstIterator<PluginHost::IAudioPluginPropertyValueFactory>
{
public:
  bool IsDone() const override { return m_current == nullptr; }
  void Close() override { m_current = nullptr; }
  void Start() override;
  void Next() override;
  const PluginHost::IAudioPluginPropertyValueFactory* GetCurrent() const override
  {
    return m_current != nullptr ? &m_factory : nullptr;
  }

  static bool IsAudioUnitType(uint32_t type);

private:
  AU::AudioComponent m_current = nullptr;
  CAUPluginPropertyValueFactory m_factory;
};
} // namespace Korva::Audio::AUHost
