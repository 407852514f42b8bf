/*
 * Sends each core MIDI event to the host's output callback as its own packet list, stamped with
 * the event's sample time.
 */
#include "KorvaExt/AUPlugin/CAUMIDITarget.h"

#include "Korva/Audio/MIDI/IConstMIDIEvent.h"
#include "Korva/Containers/IConstVector.h"
#include "Platform/AudioUnit/MIDIPackets.h"

#include <algorithm>

namespace KorvaExt::AUPlugin {

bool CAUMIDITarget::AddEvent(const Korva::Audio::MIDI::IConstMIDIEvent& event)
{
  if (m_callback.midiOutputCallback == nullptr)
    return false;
  AU::MIDIPacketList list;
  AU::MIDIPacket* packet = AU::MIDIPacketListInit(&list);
  // A negative size counts as 0 instead of wrapping to a huge size_t.
  const size_t size = static_cast<size_t>(std::max(0, event.GetSize()));
  if (AU::MIDIPacketListAdd(&list, kPacketListSize, packet, 0, size, event.GetData()) == nullptr)
    return false;
  AU::AudioTimeStamp time;
  // The event's time is relative to the block: time 64 in a block starting at sample 48000 is sent
  // as 48064. The packet's own offset therefore stays 0.
  time.mSampleTime = m_blockTime.mSampleTime + event.GetTime();
  time.mFlags = AU::kAudioTimeStampSampleTimeValid;
  return m_callback.midiOutputCallback(m_callback.userData, &time, 0, &list) == AU::noErr;
}

bool CAUMIDITarget::AddEvents(const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>& events)
{
  bool result = true;
  for (int i = 0; i < events.GetCount() && result; ++i)
    result = AddEvent(*events.GetAt(i));
  return result;
}
} // namespace KorvaExt::AUPlugin
