#pragma once

#include <portmidi.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "Korva/Audio/IO/MIDIDevices/IMIDIInputSession.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDIOutputSession.h"

namespace Korva::Audio::MIDIIO {
// The PortMidi calls a session makes on its stream; tests give others.
struct PortMidiStreamCalls
{
  int (*read)(PortMidiStream*, PmEvent*, int32_t) = &Pm_Read;
  PmError (*write)(PortMidiStream*, PmEvent*, int32_t) = &Pm_Write;
  PmError (*poll)(PortMidiStream*) = &Pm_Poll;
  PmError (*close)(PortMidiStream*) = &Pm_Close;
};

// One open PortMidi stream, an input or an output depending on how it was
// opened. Events move through a staging array allocated at opening, in
// chunks of at most its size, without allocating. One thread at a time:
// the audio thread reads inputs, the engine's MIDI worker writes outputs
// (IsRealtimeSafe is false: PortMidi may block inside ALSA).
class CMIDISession : public virtual IMIDIInputSession, public virtual IMIDIOutputSession
{
public:
  // Takes the stream. A null clock means PortTime.
  CMIDISession(PortMidiStream* stream, int bufferSize, const System::ITimeProvider* clock,
               PortMidiStreamCalls calls = {});
  CMIDISession(const CMIDISession&) = delete;
  CMIDISession& operator=(const CMIDISession&) = delete;
  ~CMIDISession() override;

  double GetTime() const override;
  // True when PortMidi reports no waiting input.
  bool Poll() override;
  bool ReadEvent(MIDI::IMIDIEvent& event) override;
  int ReadEvents(Containers::IVector<MIDI::IMIDIEvent>& events) override;
  bool AddEvent(const MIDI::IConstMIDIEvent& event) override;
  bool AddEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events) override;
  bool IsRealtimeSafe() const override { return false; }
  // PortMidi flushes an input's buffer when it overflows and answers the
  // next read with pmBufferOverflow: each such answer counts once.
  std::int64_t GetOverflowCount() const override { return m_overflows.load(std::memory_order_relaxed); }

  // The time procedure PortMidi calls with the session's clock.
  static PmTimestamp ClockTimeInMilliseconds(void* clock);

private:
  // The events a read answered (0 for none or an error), noting an overflow.
  int CountRead(int answer);
  bool WriteChunk(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events, int first, int count);

  PortMidiStream* m_stream;
  const System::ITimeProvider* m_clock;
  PortMidiStreamCalls m_calls;
  std::vector<PmEvent> m_staging;
  // Written by the reading thread, read by any.
  std::atomic<std::int64_t> m_overflows{0};
};
} // namespace Korva::Audio::MIDIIO
