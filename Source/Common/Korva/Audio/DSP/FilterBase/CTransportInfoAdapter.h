#pragma once

#include "Korva/Audio/MIDI/ITransportInfo.h"

namespace Korva::Audio::DSP {

// Another transport seen shifted by a number of samples: each stage of a
// chain sees the position of the audio it actually receives. A light value
// built for one block; the source is not owned and may be null.
class CTransportInfoAdapter : public MIDI::ITransportInfo
{
public:
  explicit CTransportInfoAdapter(const MIDI::ITransportInfo* source = nullptr) : m_source(source) {}

  // Replaces any earlier shift; 0 seconds with a sample rate of 0.
  void SetOffset(int64_t samples, double sampleRate);
  void SetSource(const MIDI::ITransportInfo* source) { m_source = source; }
  int64_t GetOffsetInSamples() const { return m_offsetInSamples; }
  double GetOffsetInSeconds() const { return m_offsetInSeconds; }

  double GetTempo() const override;
  int GetTimeSignatureNumerator() const override;
  int GetTimeSignatureDenominator() const override;
  bool IsPlaying() const override;
  bool IsLooping() const override;
  bool IsRecording() const override;
  int64_t GetSamplePosition() const override;
  double GetTimeInSeconds() const override;
  double GetQuarterNotePosition() const override;
  // The start of the bar holding the shifted quarter-note position.
  double GetBarStartPosition() const override;
  double GetLoopStart() const override;
  double GetLoopEnd() const override;
  int GetSMPTEFrameRate() const override;
  double GetSMPTEOffset() const override;

private:
  int64_t m_offsetInSamples = 0;
  double m_offsetInSeconds = 0.0;
  const MIDI::ITransportInfo* m_source;
};

} // namespace Korva::Audio::DSP
