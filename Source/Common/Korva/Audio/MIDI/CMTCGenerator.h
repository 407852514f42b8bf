#pragma once

#include "Korva/Audio/MIDI/CMIDIEvent.h"

#include <cstdint>

namespace Korva::Audio::MIDI {

class IMIDITarget;
class ITransportInfo;

// MIDI time code at 30 frames per second that follows a transport block by
// block: a full-frame message when the position is located (a start, a jump,
// an offset change), quarter-frame messages at their exact sample offsets
// while playing, and the tempo announced in user bits ("@BPM", then "=" and
// the three digits of the integer part, then "." and three digits of the
// thousandths). The eight quarter-frame pieces of one code describe the time
// at its first piece. The offset (seconds) shifts the time sent.
//
// Runs on the audio thread of its owner: no lock, no allocation (the target
// must have room). The phase is kept across blocks; Reset restarts it.
class CMTCGenerator
{
public:
  enum class ETempoAnnouncements
  {
    kOff,
    kOn,
  };

  // Frame parts of a time code.
  struct STimeCode
  {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool operator==(const STimeCode&) const = default;
  };

  static constexpr int kFramesPerSecond = 30;

  explicit CMTCGenerator(ETempoAnnouncements announcements = ETempoAnnouncements::kOn) : m_announcements(announcements)
  {}

  // Back to the start; the tempo last announced is kept.
  void Reset();
  // Emits the block's events into target with AddEvent, in time order;
  // nothing without a target, a transport or a sample rate of at least
  // 1000 Hz.
  void Process(IMIDITarget* target, const ITransportInfo* transport, int sampleCount, double sampleRate,
               double offsetSeconds = 0.0);

  // A count of frames as hours (modulo 256, as a byte), minutes, seconds and
  // frames.
  static STimeCode SplitFrames(int64_t frames);

private:
  // Sends bytes as a run of events of four bytes (the last one shorter), all
  // at the block start.
  void EmitBytes(IMIDITarget& target, const uint8_t* bytes, int count);
  void AnnounceTempo(IMIDITarget& target, double tempo);
  // Sends the full frame for time (seconds, not negative) and aligns the
  // quarter frames to the next whole frame after startOffset (samples).
  void SendFullFrame(IMIDITarget& target, double time, double startOffset, double sampleRate);
  void SendQuarterFrames(IMIDITarget& target, double blockStartTime, double blockLength, double sampleRate);

  ETempoAnnouncements m_announcements;
  bool m_playing = false;
  // Samples from the current block start.
  double m_nextQuarterFrame = 0.0;
  int64_t m_expectedSamplePosition = 0;
  // The quarter-frame piece that comes next, 0 to 7.
  int32_t m_piece = 0;
  double m_lastOffset = 0.0;
  // Beats per minute last announced; kept by Reset.
  double m_lastTempo = 0.0;
  // The code the current run of eight pieces describes, taken at piece 0.
  STimeCode m_code;
  CMIDIEvent m_event;
};

} // namespace Korva::Audio::MIDI
