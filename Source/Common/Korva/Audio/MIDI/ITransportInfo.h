#pragma once

#include <cstdint>

namespace Korva::Audio::MIDI {

// The host transport as a block sees it: what filters get with each block,
// and what the MIDI clock and time-code generators follow.
class ITransportInfo
{
public:
  // Beats per minute.
  virtual double GetTempo() const = 0;
  virtual int GetTimeSignatureNumerator() const = 0;
  virtual int GetTimeSignatureDenominator() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool IsLooping() const = 0;
  virtual bool IsRecording() const = 0;
  virtual int64_t GetSamplePosition() const = 0;
  virtual double GetTimeInSeconds() const = 0;
  virtual double GetQuarterNotePosition() const = 0;
  // In quarter notes.
  virtual double GetBarStartPosition() const = 0;
  virtual double GetLoopStart() const = 0;
  virtual double GetLoopEnd() const = 0;
  // Frames per second code: 0 none, 1 24, 2 25, 3 29.97, 4 29.97 drop, 5 30,
  // 6 30 drop, 7 23.976, 8 24.976, 9 59.94, 10 60.
  virtual int GetSMPTEFrameRate() const = 0;
  virtual double GetSMPTEOffset() const = 0;
  virtual ~ITransportInfo() = default;
};

// Quarter notes per second: the tempo counts beats of the denominator's note
// value.
double GetQuarterNoteRate(const ITransportInfo& transport);

} // namespace Korva::Audio::MIDI
