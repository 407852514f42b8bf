#pragma once

#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Platform/AudioUnit/AudioUnitTypes.h"

namespace KorvaExt::AUPlugin {
// The host's MIDI output callback as a MIDI target: one packet per event,
// timed from the block's sample time. Built on the stack for one block;
// owns nothing, allocates nothing. Without a callback every add fails.
class CAUMIDITarget final : public Korva::Audio::MIDI::IMIDITarget
{
public:
  // The packet list's storage, as the platform sizes it for one event.
  static constexpr size_t kPacketListSize = 268;

  CAUMIDITarget(const AU::AUMIDIOutputCallbackStruct& callback, const AU::AudioTimeStamp& blockTime)
      : m_callback(callback), m_blockTime(blockTime)
  {
  }

  bool AddEvent(const Korva::Audio::MIDI::IConstMIDIEvent& event) override;
  // In order, stopping after the first failure; true for none.
  bool AddEvents(const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>& events) override;

private:
  const AU::AUMIDIOutputCallbackStruct m_callback;
  const AU::AudioTimeStamp m_blockTime;
};
} // namespace KorvaExt::AUPlugin
