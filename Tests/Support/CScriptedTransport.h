/*
 * Plays a host timeline whose position the test carries forward with Advance, while looping,
 * recording, bar start and SMPTE keep fixed answers. The fields are public, so a test can change
 * tempo, signature or playing between blocks and the getters report it at once.
 */
#pragma once

#include "Korva/Audio/MIDI/ITransportInfo.h"

#include <cstdint>

namespace Korva::Testing {

// A host transport that a test moves block by block. Its tempo counts
// quarter notes in every time signature, as hosts report it.
class CScriptedTransport : public Audio::MIDI::ITransportInfo
{
public:
  explicit CScriptedTransport(double sampleRate, double tempo = 120.0, int numerator = 4, int denominator = 4)
      : sampleRate(sampleRate), tempo(tempo), numerator(numerator), denominator(denominator)
  {}

  double GetTempo() const override { return tempo; }
  int GetTimeSignatureNumerator() const override { return numerator; }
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

  void Advance(int samplesCount)
  {
    // While stopped, both positions hold.
    if (!playing)
      return;
    samples += samplesCount;
    // Summed block by block, so a tempo change affects only later blocks. At tempo 120 and 48000
    // Hz, 24000 samples add 120 / 60 / 48000 * 24000 = 1 quarter note.
    quarterNotes += tempo / 60.0 / sampleRate * samplesCount;
  }

  double sampleRate;
  double tempo;
  int numerator;
  int denominator;
  bool playing = true;
  int64_t samples = 0;
  double quarterNotes = 0.0;
};

} // namespace Korva::Testing
