/*
 * Converts a host's VST2 event list into the core's MIDI events inside storage reserved
 * beforehand. Read sends each entry to ReadShort or ReadSysEx by its type and skips other types.
 * It appends without clearing, so events from several calls accumulate until Clear runs after the
 * block.
 */
#include "KorvaExt/VSTPlugin/CVSTEventsReader.h"

#include "Korva/Audio/MIDI/BlockEventCapacity.h"
#include "Korva/Audio/Plugin/MIDI/SysExPieces.h"

#include <algorithm>
#include <cstring>

namespace KorvaExt::VSTPlugin {
using Korva::Audio::MIDI::CMIDIEvent;

CVSTEventsReader::CVSTEventsReader()
{
  m_events.SetCapacity(Korva::Audio::MIDI::kFewestBlockEvents);
}

void CVSTEventsReader::Reserve(int events)
{
  Korva::Audio::MIDI::ReserveBlockEvents(m_events, events);
}

void CVSTEventsReader::ClearStored()
{
  m_events.SetSize(0);
}

bool CVSTEventsReader::Store(const CMIDIEvent& event)
{
  const int size = m_events.GetSize();
  // Refusing at capacity keeps the array from having to grow on the audio thread.
  if (size >= m_events.GetCapacity())
    return false;
  m_events.SetSize(size + 1);
  m_events[size] = event;
  return true;
}

void CVSTEventsReader::ReadShort(const VST2::VstMidiEvent& event, IVSTShortMessageSink* sink)
{
  CMIDIEvent converted;
  // All four source bytes are copied, but the size set next makes only three count.
  std::memcpy(converted.GetWritableData(), event.midiData, 4);
  converted.SetSize(3);
  // A negative offset is moved to the start of the block, so -5 becomes 0.
  converted.SetTime(std::max(0, event.deltaFrames));
  if (Store(converted))
    return;
  CountDropped();
  if (sink != nullptr)
    sink->OnShortMessage(converted);
}

void CVSTEventsReader::ReadSysEx(const VST2::VstMidiSysexEvent& event)
{
  if (event.sysexDump == nullptr || event.dumpBytes <= 0)
    return;
  const int stored =
      Korva::Audio::Plugin::AppendSysExPieces(reinterpret_cast<const uint8_t*>(event.sysexDump), event.dumpBytes,
                                              std::max(0, event.deltaFrames), m_events, m_events.GetCapacity());
  // If only 8 bytes of a 10-byte dump fit, those pieces stay and the dump counts as one drop.
  if (stored < event.dumpBytes)
    CountDropped();
}

void CVSTEventsReader::Read(const VST2::VstEvents* events, IVSTShortMessageSink* sink)
{
  if (events == nullptr)
    return;
  for (int32_t i = 0; i < events->numEvents; ++i)
  {
    const VST2::VstEvent* event = VST2::EventList(*events)[i];
    if (event == nullptr)
      continue;
    if (event->type == VST2::kVstMidiType)
      ReadShort(*reinterpret_cast<const VST2::VstMidiEvent*>(event), sink);
    else if (event->type == VST2::kVstSysExType)
      ReadSysEx(*reinterpret_cast<const VST2::VstMidiSysexEvent*>(event));
  }
}

} // namespace KorvaExt::VSTPlugin
