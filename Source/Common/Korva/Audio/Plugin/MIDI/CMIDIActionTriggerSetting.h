#pragma once

#include "Korva/Audio/Plugin/MIDI/IMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/Atomics/TRelaxedAtomic.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

namespace Korva::Audio::Plugin {

// One of the four preset and bank step triggers of the MIDI controller.
class CMIDIActionTriggerSetting : public virtual IMIDIActionTriggerSetting, public virtual Serialization::ISerializable
{
public:
  CMIDIActionTriggerSetting() = default;
  CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& source);
  // Copies channel, number, MIDI enabled and type; fires nothing.
  CMIDIActionTriggerSetting& operator=(const IMIDIActionTriggerSetting& source);
  CMIDIActionTriggerSetting& operator=(const CMIDIActionTriggerSetting& source);
  ~CMIDIActionTriggerSetting() override = default;

  void SetMIDIEnabled(bool enabled) override;
  bool IsMIDIEnabled() const override { return m_midiEnabled; }
  EEventTrigger GetType() const override { return m_type; }
  void SetType(EEventTrigger type) override;
  int32_t GetChannel() const override { return m_channel; }
  void SetChannel(int32_t channel) override;
  int32_t GetNumber() const override { return m_number; }
  void SetNumber(int32_t number) override;
  Core::IEventProvider& GetChangedEvent() override { return m_changedEvent; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
  // Read by the audio thread while a state load or the settings dialog
  // writes them.
  TRelaxedAtomic<EEventTrigger> m_type{kCC};
  TRelaxedAtomic<int32_t> m_channel{0};
  TRelaxedAtomic<int32_t> m_number{0};
  TRelaxedAtomic<bool> m_midiEnabled{false};
  System::CMTEventProvider m_changedEvent;
};

} // namespace Korva::Audio::Plugin
