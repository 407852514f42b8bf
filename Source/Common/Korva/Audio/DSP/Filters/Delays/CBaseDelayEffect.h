#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Delays/CDelayTimeControl.h"
#include "Korva/Audio/DSP/Filters/Frames/CRampedParamValues.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"

namespace Korva::Audio::DSP::Filters {

// What the echo and the multi-tap delay share: a delay in ms or as a note
// value of the host tempo that glides to a new value or, in Quiet Mode,
// fades the repeats out, jumps and fades them back in; a dry/wet mix, an
// output gain and spillover; the ramps of the parameters within a block;
// and the block's course (tempo, start, then sample by sample).
class CBaseDelayEffect : public CBaseCoreDSPFilter
{
public:
  // Where the parameters both have stand in each one's list.
  struct SharedParams
  {
    int delay;
    int syncDelay;
    int mix;
    int sync;
    int gain;
    int spillover;
    int quietMode;
  };

  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  bool IsSpilloverEnabled() const override { return m_spillover; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnReset() override { ResetDelay(true); }

  // Jumps the delay to its target; clearLines also empties the lines.
  virtual void ResetDelay(bool clearLines) = 0;

  double GetCurrentDelay() const { return m_time.GetCurrent(); }
  double GetTargetDelay() const { return m_time.GetTarget(); }

protected:
  // params: the units of every parameter, those of the shared ones among
  // them (spillover and quiet mode read as switches, not kept).
  CBaseDelayEffect(int channels, double maxDelay, const SharedParams& shared, const CRampedParamValues& params);

  // The infos of the shared parameters into table; gain, spillover and
  // quiet mode are locked (presets leave them alone).
  void SetSharedParamInfos(CParamInfos& table) const;
  // The current value of a parameter in its processing unit.
  double GetParam(int index) const { return m_params.Get(index); }
  void SetInitialParam(int index, double value) { m_params.SetInitial(index, value); }

  // The delay's target and whatever follows from the current values.
  virtual void Refresh() = 0;
  // The lines read at the current delay.
  virtual void ApplyDelay() = 0;

  // One block: its ramps and tempo, the start of the delay, then each frame
  // through frameStep(frame, fade), fade being the quiet mode's gain of the
  // repeats (1 while gliding).
  template <class TFrameStep>
  void ProcessDelayBlock(const FilterProcessRecord& record, TFrameStep frameStep);

  double m_maxDelay;
  CDelayTimeControl m_time;
  CPerSampleIO<double> m_io;

private:
  void AdvanceRamps()
  {
    if (!m_params.IsRamping())
      return;
    m_params.Advance();
    Refresh();
  }

  SharedParams m_shared;
  CRampedParamValues m_params;
  CProcessInfo m_processInfo;
  bool m_spillover = false;
};

template <class TFrameStep>
void CBaseDelayEffect::ProcessDelayBlock(const FilterProcessRecord& record, TFrameStep frameStep)
{
  if (!m_io.BeginBlock(*this, record))
  {
    RejectBlock(*this, record);
    return;
  }
  m_params.BeginBlock(record, m_sampleRate);
  const CDelayTimeControl::ETempoChange change = m_time.BeginBlock(record, m_sampleRate, m_shared.quietMode);
  if (change != CDelayTimeControl::ETempoChange::kNone)
    Refresh();
  if (change == CDelayTimeControl::ETempoChange::kFirst)
    ResetDelay(false);
  if (!m_time.IsStarted())
  {
    m_time.Jump();
    ApplyDelay();
    m_time.SetStarted(true);
  }
  if (m_time.IsQuiet())
    m_io.ProcessBlock(record.samplesCount, [this, &frameStep](double* frame) {
      if (m_time.StepFade())
        ApplyDelay();
      frameStep(frame, m_time.GetFadeGain());
      AdvanceRamps();
    });
  else
    m_io.ProcessBlock(record.samplesCount, [this, &frameStep](double* frame) {
      if (m_time.Glide())
        ApplyDelay();
      frameStep(frame, 1.0);
      AdvanceRamps();
    });
  m_params.EndBlock();
  ApplyBlockEnd(*this, record);
}

} // namespace Korva::Audio::DSP::Filters
