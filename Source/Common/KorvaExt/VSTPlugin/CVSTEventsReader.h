#pragma once

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Core/Buffers/Array.h"
#include "Platform/VST2/VST2Interface.h"

#include <atomic>
#include <cstdint>

namespace KorvaExt::VSTPlugin {

// Told of the short messages that found no room in the block's input: the
// core's processing runs MIDI learn and the CC-to-parameter mapping over
// the stored ones, the sink over these, so each message is handled once.
class IVSTShortMessageSink
{
public:
  virtual void OnShortMessage(const Korva::Audio::MIDI::CMIDIEvent& event) = 0;
  virtual ~IVSTShortMessageSink() = default;
};

// Turns the host's events of one block (effProcessEvents) into the core's
// input events. Short messages become 3-byte events; a SysEx dump becomes
// pieces of up to four bytes, the last one holding only what is left, so
// that a message spread over several host events joins up without zero
// bytes between its pieces. A block keeps as many events as its room holds
// (the fewest a block is given, until Reserve gives the block's own);
// later ones are dropped from the core's input (short ones go to the sink
// instead) and counted: a short message as one event, a SysEx dump cut
// short as one (GetDroppedCount, read on any thread, for the timer to
// report).
//
// Audio thread (the host's processEvents and processReplacing, one after
// the other): the storage is reserved outside processing; nothing
// allocates.
// Every record is read within its declared size: the host's pointers are
// checked for null and the counts for their sign.
class CVSTEventsReader
{
public:
  CVSTEventsReader();

  // Room for events per block, never less than it has; allocates, so it
  // belongs with the preparation, outside processing.
  void Reserve(int events);
  int GetCapacity() const { return m_events.GetCapacity(); }
  void Read(const VST2::VstEvents* events, IVSTShortMessageSink* sink);
  Korva::Core::Array<Korva::Audio::MIDI::CMIDIEvent>& GetEvents() { return m_events; }
  // The host's events kept from the core's input for want of room since
  // construction; any thread.
  std::int64_t GetDroppedCount() const { return m_dropped.load(std::memory_order_relaxed); }
  // After the block: empty again, the storage kept. Most blocks bring no
  // events: they only read the count.
  void Clear()
  {
    if (m_events.GetSize() != 0) [[unlikely]]
      ClearStored();
  }

private:
  [[gnu::cold]] void ClearStored();
  bool Store(const Korva::Audio::MIDI::CMIDIEvent& event);
  void ReadShort(const VST2::VstMidiEvent& event, IVSTShortMessageSink* sink);
  void ReadSysEx(const VST2::VstMidiSysexEvent& event);
  void CountDropped() { m_dropped.fetch_add(1, std::memory_order_relaxed); }

  Korva::Core::Array<Korva::Audio::MIDI::CMIDIEvent> m_events;
  // Written by the audio thread only, read by the timer.
  std::atomic<std::int64_t> m_dropped{0};
};

} // namespace KorvaExt::VSTPlugin
