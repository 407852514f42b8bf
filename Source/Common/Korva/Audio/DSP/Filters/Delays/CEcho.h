#pragma once

#include "Korva/Audio/DSP/Buffers/CDelayLineBank.h"
#include "Korva/Audio/DSP/Filters/Delays/CBaseDelayEffect.h"

namespace Korva::Audio::DSP::Filters {

// A feedback echo per channel with a fractional, gliding delay in ms or as a
// note value of the host tempo, a dry/wet mix, an output gain, spillover and
// a quiet mode that fades the echo out and back in around a delay change
// instead of gliding (which bends the pitch of what is in the line).
//
// The n-th repeat comes (delay + 1) n samples late at feedback^n times the
// wet gain; the loop gain stays below 1 even at "Feedback" 100 %, so no
// input drives the lines to infinity. A synced delay longer than the lines
// (long note values at slow tempi) is held at the longest the lines give.
class CEcho : public CBaseDelayEffect
{
public:
  struct Create
  {
    int channels = 2;
    // In ms: the top of "Delay" and the length of the lines.
    double maxDelay = 8000.0;
  };

  enum EParam
  {
    kDelay = 0,
    kSyncDelay,
    kFeedback,
    kMix,
    kSync,
    kGain,
    kSpillover,
    kQuietMode,
    kParamsCount
  };

  explicit CEcho(const Create& create);
  CEcho(const CEcho& source) = default;

  IFilter* Clone() const override { return new CEcho(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  int GetTailSize() const override;

  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void DoProcess(const FilterProcessRecord& record) override;

  void ResetDelay(bool clearLines) override;

  // The longest delay the lines give, in samples.
  double GetMaxLineDelay() const { return m_bank.GetMaxDelay(); }

private:
  void Refresh() override;
  void ApplyDelay() override { m_bank.SetDelay(m_time.GetCurrent()); }

  CDelayLineBank m_bank;
};

} // namespace Korva::Audio::DSP::Filters
