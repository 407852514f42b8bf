#include "Korva/Audio/VST3Host/Processing/CVST3MIDITarget.h"

#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/VST3Host/Processing/VST3MIDIConversion.h"

#include <utility>

namespace KorvaExt::VST3Plugin::VST3Utils {
namespace MIDI = Korva::Audio::MIDI;

CVST3MIDITarget::CVST3MIDITarget(Steinberg::Vst::IEventList* events) : m_events(events)
{
  m_buffers.resize(kReservedMessages);
  for (auto& buffer : m_buffers)
    buffer.reserve(kReservedBytes);
}

void CVST3MIDITarget::SetTiming(double quarterNoteStart, double quarterNotesPerSample)
{
  m_quarterNoteStart = quarterNoteStart;
  m_quarterNotesPerSample = quarterNotesPerSample;
}

bool CVST3MIDITarget::AddEvent(const MIDI::IConstMIDIEvent& event)
{
  if (m_events == nullptr)
    return false;
  if (MIDI::IsSysExData(event))
    return AddSysExPiece(event);
  Steinberg::Vst::Event converted{};
  if (!ConvertMIDIToVST3Event(event, converted))
    return false;
  return AddToList(converted, event.GetTime());
}

bool CVST3MIDITarget::AddSysExPiece(const MIDI::IConstMIDIEvent& event)
{
  const uint8_t* data = event.GetData();
  const int size = event.GetSize();
  if (data[0] == 0xF0)
  {
    if (!m_inSysEx)
    {
      // A new buffer past the used ones; the reserved ones keep their room.
      if (m_used == m_buffers.size())
        m_buffers.emplace_back();
      ++m_used;
    }
    m_buffers[m_used - 1].clear();
    m_inSysEx = true;
  }
  else if (!m_inSysEx)
    return false;
  std::vector<uint8_t>& buffer = m_buffers[m_used - 1];
  int end = size;
  for (int i = 0; i < size; ++i)
    if (data[i] == 0xF7)
    {
      end = i + 1;
      m_inSysEx = false;
      break;
    }
  buffer.insert(buffer.end(), data, data + end);
  if (m_inSysEx)
    return false;
  Steinberg::Vst::Event converted{};
  converted.type = Steinberg::Vst::Event::kDataEvent;
  converted.sampleOffset = static_cast<Steinberg::int32>(event.GetTime());
  converted.data.type = Steinberg::Vst::DataEvent::kMidiSysEx;
  converted.data.size = static_cast<Steinberg::uint32>(buffer.size());
  converted.data.bytes = buffer.data();
  return AddToList(converted, event.GetTime());
}

bool CVST3MIDITarget::AddToList(Steinberg::Vst::Event& event, double time)
{
  event.ppqPosition = time * m_quarterNotesPerSample + m_quarterNoteStart;
  return m_events->addEvent(event) == Steinberg::kResultOk;
}

bool CVST3MIDITarget::AddEvents(const Korva::Containers::IConstVector<MIDI::IConstMIDIEvent>& events)
{
  bool all = true;
  for (int i = 0; i < events.GetCount(); ++i)
    all = AddEvent(*events.GetAt(i)) && all;
  return all;
}

void CVST3MIDITarget::EndBlock()
{
  if (m_inSysEx && m_used > 0)
  {
    std::swap(m_buffers[0], m_buffers[m_used - 1]);
    m_used = 1;
  }
  else
    m_used = 0;
}
} // namespace KorvaExt::VST3Plugin::VST3Utils
