#pragma once

#include "Korva/Audio/MIDI/ITransportInfo.h"

namespace Korva::Audio::DSP {

// A transport in the sample domain of an oversampled plug-in: sample
// positions scaled by the ratio, every position moved back by the latency of
// the up-sampling stage (in samples at the base rate). The source is not
// owned and must be set while the view is used.
class COversampledTransportInfo : public MIDI::ITransportInfo
{
public:
  COversampledTransportInfo(const MIDI::ITransportInfo* source, double ratio, double latency, double baseSampleRate)
      : m_source(source), m_ratio(ratio), m_latency(latency), m_baseSampleRate(baseSampleRate)
  {
  }

  double GetTempo() const override { return m_source->GetTempo(); }
  int GetTimeSignatureNumerator() const override { return m_source->GetTimeSignatureNumerator(); }
  int GetTimeSignatureDenominator() const override { return m_source->GetTimeSignatureDenominator(); }
  bool IsPlaying() const override { return m_source->IsPlaying(); }
  bool IsLooping() const override { return m_source->IsLooping(); }
  bool IsRecording() const override { return m_source->IsRecording(); }
  int64_t GetSamplePosition() const override;
  double GetTimeInSeconds() const override;
  double GetQuarterNotePosition() const override;
  double GetBarStartPosition() const override { return m_source->GetBarStartPosition(); }
  double GetLoopStart() const override { return m_source->GetLoopStart(); }
  double GetLoopEnd() const override { return m_source->GetLoopEnd(); }
  int GetSMPTEFrameRate() const override { return m_source->GetSMPTEFrameRate(); }
  double GetSMPTEOffset() const override { return m_source->GetSMPTEOffset(); }

private:
  double GetLatencyInSeconds() const;

  const MIDI::ITransportInfo* m_source;
  double m_ratio;
  double m_latency;
  double m_baseSampleRate;
};

} // namespace Korva::Audio::DSP
