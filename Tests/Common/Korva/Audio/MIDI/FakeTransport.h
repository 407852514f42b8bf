#pragma once

#include "Korva/Audio/MIDI/ITransportInfo.h"

#include <cmath>
#include <cstdint>

namespace Korva::Testing {

// A host transport the test drives block by block: it moves by the block
// length while playing and jumps where the test locates it.
class CFakeTransport : public Audio::MIDI::ITransportInfo
{
public:
  explicit CFakeTransport(double sampleRate) : sampleRate(sampleRate) {}

  double GetTempo() const override { return tempo; }
  int GetTimeSignatureNumerator() const override { return 4; }
  int GetTimeSignatureDenominator() const override { return denominator; }
  bool IsPlaying() const override { return playing; }
  bool IsLooping() const override { return false; }
  bool IsRecording() const override { return false; }
  int64_t GetSamplePosition() const override { return samples; }
  double GetTimeInSeconds() const override { return static_cast<double>(samples) / sampleRate; }
  double GetQuarterNotePosition() const override { return quarterNotes; }
  double GetBarStartPosition() const override { return 0.0; }
  double GetLoopStart() const override { return 0.0; }
  double GetLoopEnd() const override { return 0.0; }
  int GetSMPTEFrameRate() const override { return 0; }
  double GetSMPTEOffset() const override { return 0.0; }

  // Quarter notes per sample at the current tempo.
  double GetQuarterNotesPerSample() const
  {
    const double quarterTempo = denominator != 0 ? tempo * 4.0 / denominator : tempo;
    return quarterTempo / 60.0 / sampleRate;
  }
  // The move of one block (only while playing).
  void Advance(int blockLength)
  {
    if (!playing)
      return;
    samples += blockLength;
    quarterNotes += GetQuarterNotesPerSample() * blockLength;
  }
  void LocateSamples(int64_t position)
  {
    samples = position;
    quarterNotes = GetQuarterNotesPerSample() * static_cast<double>(position);
  }
  void LocateQuarterNotes(double position)
  {
    quarterNotes = position;
    samples = std::llround(position / GetQuarterNotesPerSample());
  }

  double sampleRate;
  double tempo = 120.0;
  int denominator = 4;
  bool playing = false;
  int64_t samples = 0;
  double quarterNotes = 0.0;
};

} // namespace Korva::Testing
