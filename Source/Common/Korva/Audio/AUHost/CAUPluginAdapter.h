#pragma once

#include "Korva/Audio/AUHost/CAUAudioProcessor.h"
#include "Korva/Audio/AUHost/CAUPresetFile.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/State/IPreset.h"
#include "Platform/AudioUnit/AudioUnitTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::AUHost {
class CAUPluginAdapter;

// One factory preset of a hosted unit: loading selects it as the unit's
// present preset.
class CAUPreset final : public Plugin::IPreset
{
public:
  CAUPreset(CAUPluginAdapter& owner, int number, std::string name)
      : m_owner(owner), m_number(number), m_name(std::move(name))
  {
  }
  const char* GetName() const override { return m_name.c_str(); }
  bool Load() override;

private:
  CAUPluginAdapter& m_owner;
  int m_number;
  std::string m_name;
};

// A hosted Audio Unit as a plug-in of the system: product information from
// the component's names and type, the audio processor, the factory presets
// and the plug-in state (the component's codes, the bypass and the unit's
// class info as bytes).
//
// Threads: the hosting core's; the processor's Process on the audio thread.
class CAUPluginAdapter final : public Plugin::IAudioPlugin
{
public:
  static constexpr int kStateVersion = 1;

  CAUPluginAdapter(std::unique_ptr<CAUInstance> unit, const std::string& name, const std::string& maker,
                   const AU::AudioComponentDescription& description);
  CAUPluginAdapter(const CAUPluginAdapter&) = delete;
  CAUPluginAdapter& operator=(const CAUPluginAdapter&) = delete;
  ~CAUPluginAdapter() override;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_productInfo; }
  const char* GetTypeName() const override { return "AU"; }
  Plugin::IAudioProcessor& GetAudioProcessor() override { return m_processor; }
  Plugin::IPluginEditor* GetEditor() override { return nullptr; }
  Containers::IVector<Plugin::IPreset>& GetPresets() override { return m_presetsView; }
  System::IFileLoader* GetPresetLoader() override { return &m_presetFile; }
  System::IFileSaver* GetPresetSaver() override { return &m_presetFile; }
  Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
  DataModel::IObjectStateLock* GetStateLock() override { return nullptr; }
  Core::IEventProvider* GetNotificationEvent() override { return nullptr; }
  Core::ICapture* GetStatusCapture() override { return nullptr; }

  const AU::AudioComponentDescription& GetDescription() const { return m_description; }
  CAUInstance& GetUnit() { return m_processor.GetUnit(); }
  // The unit's state changed as a whole (a state, a preset): its parameter
  // values are read again.
  void OnUnitStateChanged() { m_processor.ReadParametersFromUnit(); }

  // The product code of a component type: 'aufx' and 'aumf' 0 (effect),
  // 'augn' 12, 'aumi' 2, 'aumu' 1, 'aupn' 13, any other 14.
  static int ProductCodeOfType(uint32_t type);

private:
  class CPresetsView final : public Containers::IVector<Plugin::IPreset>
  {
  public:
    explicit CPresetsView(std::vector<std::unique_ptr<CAUPreset>>& presets) : m_presets(presets) {}
    int GetCount() const override { return static_cast<int>(m_presets.size()); }
    const Plugin::IPreset* GetAt(int index) const override { return m_presets[static_cast<size_t>(index)].get(); }
    Plugin::IPreset* GetAt(int index) override { return m_presets[static_cast<size_t>(index)].get(); }

  private:
    std::vector<std::unique_ptr<CAUPreset>>& m_presets;
  };

  DSP::CFilterProductInfo m_productInfo;
  AU::AudioComponentDescription m_description;
  CAUAudioProcessor m_processor;
  CAUPresetFile m_presetFile{m_processor.GetUnit()};
  std::vector<std::unique_ptr<CAUPreset>> m_presets;
  CPresetsView m_presetsView{m_presets};
};

// "Maker: Name" split at the first ':' after the first character, the parts
// trimmed; without one the whole text is the name.
void SplitComponentName(const std::string& text, std::string& name, std::string& maker);
} // namespace Korva::Audio::AUHost
