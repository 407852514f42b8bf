#pragma once

#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace KorvaExt::VST3Plugin::VST3Utils {
// Turns the host's MIDI events into the VST3 events of one block, joining
// System Exclusive messages that arrive in pieces into one data event. The
// buffers of the messages are kept here until the block has been processed
// (the event list points into them): 8 buffers of 4096 bytes are reserved
// up front, as the VST2 side has, far more than a MIDI cable carries in the
// longest block, and nothing is allocated afterwards. The format sets no
// limit on a message's size (up to 4 GB), so no reserve can hold every
// message: a message longer than 4096 bytes, or a block's 9th, is dropped
// whole and counted; a thread outside the block reads the count and reports
// it.
// Used on the audio thread only, under the processor's processing lock;
// GetDroppedSysExCount on any thread.
class CVST3MIDITarget final : public Korva::Audio::MIDI::IMIDITarget
{
public:
  static constexpr int kReservedMessages = 8;
  static constexpr int kReservedBytes = 4096;

  explicit CVST3MIDITarget(Steinberg::Vst::IEventList* events = nullptr);

  // True when an event was added to the list; a piece that does not end a
  // message adds none.
  bool AddEvent(const Korva::Audio::MIDI::IConstMIDIEvent& event) override;
  // Adds every event, also after one was refused; true when all were added.
  bool AddEvents(const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>& events) override;

  void SetEventList(Steinberg::Vst::IEventList* events) { m_events = events; }
  // The musical position of the block's events: quarter notes at sample 0
  // and per sample (both 0 while the transport does not play). Every block
  // sets it, so it stays inline.
  void SetTiming(double quarterNoteStart, double quarterNotesPerSample)
  {
    m_quarterNoteStart = quarterNoteStart;
    m_quarterNotesPerSample = quarterNotesPerSample;
    m_timingFromContext = false;
  }
  // The block's list, and its events' musical positions from the host's
  // context of the block (none, or a transport that does not play: 0) at
  // sampleRate. The positions are worked out only when the first event is
  // added: most blocks add none, and the context stays the host's until the
  // block ends.
  void BeginBlock(Steinberg::Vst::IEventList* events, const Steinberg::Vst::ProcessContext* context, double sampleRate)
  {
    m_events = events;
    m_timingContext = context;
    m_timingRate = sampleRate;
    m_timingFromContext = true;
  }
  // After the block: an unfinished message stays as the only buffer. Most
  // blocks end outside a message, inline.
  void EndBlock()
  {
    // A message skipped without a buffer goes on being skipped.
    if (m_inSysEx && m_ownBuffer)
      KeepUnfinishedMessage();
    else
      m_used = 0;
  }
  bool IsInSysEx() const { return m_inSysEx; }
  // The messages dropped since construction for want of reserved room.
  int GetDroppedSysExCount() const { return m_droppedSysEx.load(std::memory_order_relaxed); }
  // The events the list refused (its addEvent failed, most often full)
  // since construction; any thread.
  std::int64_t GetRefusedCount() const { return m_refused.load(std::memory_order_relaxed); }

private:
  // Moves the unfinished message's buffer to the front, the only one used.
  void KeepUnfinishedMessage();
  bool AddSysExPiece(const Korva::Audio::MIDI::IConstMIDIEvent& event);
  // Gives a starting message a reserved buffer; false when none is left
  // (the message is then skipped).
  bool BeginSysEx();
  // At the end of a skipped message: counts it and frees its buffer.
  void EndDroppedSysEx();
  bool AddToList(Steinberg::Vst::Event& event, double time);
  // The timing BeginBlock's context gives, kept for the rest of the block.
  void TakeTimingFromContext();

  Steinberg::Vst::IEventList* m_events;
  double m_quarterNotesPerSample = 0.0;
  double m_quarterNoteStart = 0.0;
  // Set by BeginBlock until the first event of the block works the timing
  // out of it.
  const Steinberg::Vst::ProcessContext* m_timingContext = nullptr;
  double m_timingRate = 0.0;
  bool m_timingFromContext = false;
  std::vector<std::vector<uint8_t>> m_buffers;
  size_t m_used = 0;
  bool m_inSysEx = false;
  // Inside a message being skipped (m_inSysEx is set too).
  bool m_dropping = false;
  // The last used buffer belongs to the message being read.
  bool m_ownBuffer = false;
  std::atomic<int> m_droppedSysEx{0};
  // Written by the audio thread only.
  std::atomic<std::int64_t> m_refused{0};
};
} // namespace KorvaExt::VST3Plugin::VST3Utils
