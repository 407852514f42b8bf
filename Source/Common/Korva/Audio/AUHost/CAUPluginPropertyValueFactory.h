#pragma once

#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValueFactory.h"
#include "Korva/Containers/IConstIterator.h"
#include "Platform/AudioUnit/AudioComponents.h"

#include <string>
#include <vector>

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
// The components of one bundle, as its info file lists them (read once, on
// the first Start): those of an Audio Unit type that the system's list
// holds, each named by the name part of its component name. A path that is
// no bundle, or whose info file does not read, gives no entries (GetError
// says why).
class CAUPluginFileIterator final : public Containers::IConstIterator<PluginHost::IAudioPluginPropertyValueFactory>
{
public:
  explicit CAUPluginFileIterator(std::string bundlePath) : m_bundlePath(std::move(bundlePath)) {}

  bool IsDone() const override { return m_index < 0; }
  void Close() override { m_index = -1; }
  void Start() override;
  void Next() override;
  const PluginHost::IAudioPluginPropertyValueFactory* GetCurrent() const override
  {
    return m_index >= 0 ? &m_factory : nullptr;
  }
  const std::string& GetError() const { return m_error; }

private:
  struct SEntry
  {
    AU::AudioComponentDescription description;
    std::string name;
  };
  void ReadEntries();
  void TakeCurrent();

  std::string m_bundlePath;
  std::vector<SEntry> m_entries;
  bool m_read = false;
  int m_index = -1;
  std::string m_error;
  CAUPluginPropertyValueFactory m_factory;
};
} // namespace Korva::Audio::AUHost
