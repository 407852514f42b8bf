#pragma once

#include "Korva/Audio/MIDI/CMIDIEvent.h"

#include <cstdint>

namespace Korva::Audio::MIDI {

class IMIDITarget;
class ITransportInfo;

// MIDI beat clock that follows a transport block by block: 24 clocks per
// quarter note at their exact sample offsets, and Stop, Song Position
// Pointer and Continue around starts, stops, jumps and offset changes. A
// start sends the song position at the block start and Continue with the
// first clock at that position; a jump while playing sends Stop, the new
// position and Continue; a stop sends Stop while the clocks go on. The offset
// (seconds) shifts the position sent, for a receiver that plays ahead of or
// behind this transport.
//
// Runs on the audio thread of its owner: no lock, no allocation (the target
// must have room). The phase is kept across blocks; Reset restarts it.
class CMIDIClockGenerator
{
public:
  CMIDIClockGenerator() = default;

  void Reset();
  // Emits the block's events into target with AddEvent, in time order;
  // nothing without a target, a transport or a sample rate of at least
  // 1000 Hz.
  void Process(IMIDITarget* target, const ITransportInfo* transport, int sampleCount, double sampleRate,
               double offsetSeconds = 0.0);

private:
  void Emit(IMIDITarget& target, int kind, double time);
  // Sends the song position the clocks continue from and, while playing,
  // moves the first clock to it.
  void Resynchronise(IMIDITarget& target, double position, double tempo, double sampleRate, double offsetSeconds,
                     double offsetInQuarterNotes, bool wasPlaying);

  bool m_playing = false;
  // Samples from the current block start.
  double m_nextClock = 0.0;
  // Quarter notes.
  double m_expectedPosition = 0.0;
  double m_lastOffset = 0.0;
  double m_lastOffsetInQuarterNotes = 0.0;
  // Quarter notes per minute; 0 until known.
  double m_lastTempo = 0.0;
  // Clocks still to send before Continue.
  int32_t m_continueCountdown = 0;
  // Every message is built in this one event of size 3: Stop, Continue and
  // Clock keep the song position bytes last written.
  CMIDIEvent m_event;
};

} // namespace Korva::Audio::MIDI
