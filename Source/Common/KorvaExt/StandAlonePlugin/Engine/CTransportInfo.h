#pragma once

#include <cstdint>

#include "Korva/Audio/MIDI/ITransportInfo.h"

namespace KorvaExt::StandAlonePlugin {
// The standalone's transport: a plain value that the I/O callback keeps under
// its lock, advances after every block and hands to the plug-in as a copy.
// The tempo counts beats of the time signature's denominator. It starts
// stopped at position 0.
class CTransportInfo final : public Korva::Audio::MIDI::ITransportInfo
{
public:
  double GetTempo() const override { return tempo; }
  int GetTimeSignatureNumerator() const override { return numerator; }
  int GetTimeSignatureDenominator() const override { return denominator; }
  bool IsPlaying() const override { return playing; }
  bool IsLooping() const override { return false; }
  bool IsRecording() const override { return recording; }
  int64_t GetSamplePosition() const override { return samplePosition; }
  double GetTimeInSeconds() const override;
  double GetQuarterNotePosition() const override;
  // Quarter notes at the start of the current bar.
  double GetBarStartPosition() const override;
  double GetLoopStart() const override { return 0.0; }
  double GetLoopEnd() const override { return 0.0; }
  int GetSMPTEFrameRate() const override { return 0; }
  double GetSMPTEOffset() const override { return 0.0; }

  // The beats of frames at the current tempo and rate; 0 without a rate.
  double BeatsOfFrames(double frames) const;
  // While playing, frames further on; stopped, nothing moves.
  void Advance(int frames);
  // A jump: the beat position follows when the rate is known, and is 0 at
  // position 0 without one.
  void Locate(int64_t position);
  // Keeps the position's time in seconds across a change of rate.
  void ChangeSampleRate(double rate);

  double tempo = 120.0;
  int numerator = 4;
  int denominator = 4;
  bool playing = false;
  bool recording = false;
  int64_t samplePosition = 0;
  double beatPosition = 0.0;
  double sampleRate = 0.0;
};
} // namespace KorvaExt::StandAlonePlugin
