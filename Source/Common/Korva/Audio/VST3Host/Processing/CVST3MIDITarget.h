#pragma once

#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <cstdint>
#include <vector>

namespace KorvaExt::VST3Plugin::VST3Utils {
// Turns the host's MIDI events into the VST3 events of one block, joining
// System Exclusive messages that arrive in pieces into one data event. The
// buffers of the messages are kept here until the block has been processed
// (the event list points into them): 64 buffers of 4096 bytes are reserved
// up front, so a block's first 64 messages of that size need no allocation.
// Used on the audio thread only, under the processor's processing lock.
class CVST3MIDITarget final : public Korva::Audio::MIDI::IMIDITarget
{
public:
  static constexpr int kReservedMessages = 64;
  static constexpr int kReservedBytes = 4096;

  explicit CVST3MIDITarget(Steinberg::Vst::IEventList* events = nullptr);

  // True when an event was added to the list; a piece that does not end a
  // message adds none.
  bool AddEvent(const Korva::Audio::MIDI::IConstMIDIEvent& event) override;
  // Adds every event, also after one was refused; true when all were added.
  bool AddEvents(const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>& events) override;

  void SetEventList(Steinberg::Vst::IEventList* events) { m_events = events; }
  // The musical position of the block's events: quarter notes at sample 0
  // and per sample (both 0 while the transport does not play).
  void SetTiming(double quarterNoteStart, double quarterNotesPerSample);
  // After the block: an unfinished message stays as the only buffer.
  void EndBlock();
  bool IsInSysEx() const { return m_inSysEx; }

private:
  bool AddSysExPiece(const Korva::Audio::MIDI::IConstMIDIEvent& event);
  bool AddToList(Steinberg::Vst::Event& event, double time);

  Steinberg::Vst::IEventList* m_events;
  double m_quarterNotesPerSample = 0.0;
  double m_quarterNoteStart = 0.0;
  std::vector<std::vector<uint8_t>> m_buffers;
  size_t m_used = 0;
  bool m_inSysEx = false;
};
} // namespace KorvaExt::VST3Plugin::VST3Utils
