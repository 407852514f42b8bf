#pragma once

#include "Korva/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/CDelayLineBank.h"
#include "Korva/Audio/DSP/CPerSampleIO.h"
#include "Korva/Audio/DSP/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/CDelayTimeControl.h"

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
class CEcho : public CBaseCoreDSPFilter
{
public:
  struct Create
  {
    int channels = 2;
    // In ms: the top of "Delay" and the length of the lines.
    double maxDelay = 8000.0;
  };

  enum Parameter
  {
    kDelay = 0,
    kSyncDelay,
    kFeedback,
    kMix,
    kSync,
    kGain,
    kSpillover,
    kQuietMode,
    kParametersCount
  };

  explicit CEcho(const Create& create);
  CEcho(const CEcho& source);

  IFilter* Clone() const override { return new CEcho(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  int GetTailSize() const override;
  bool IsSpilloverEnabled() const override { return m_spillover; }

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override { ResetDelay(true); }
  void DoProcess(const FilterProcessRecord& record) override;

  // Jumps the delay to its target; clearLines also empties the lines.
  virtual void ResetDelay(bool clearLines);

  double GetCurrentDelay() const { return m_time.GetCurrent(); }
  double GetTargetDelay() const { return m_time.GetTarget(); }
  // The longest delay the lines give, in samples.
  double GetMaxLineDelay() const { return m_bank.GetMaxDelay(); }

private:
  // Delay (samples), sync note value, feedback and mix (fractions), sync
  // switch, gain (linear; in the increment records a per-sample factor).
  struct Record
  {
    double delay = 0.0;
    double syncNote = 0.0;
    double feedback = 0.0;
    double mix = 0.0;
    double sync = 0.0;
    double gain = 1.0;
  };
  static constexpr int kMaxOrders = 2;

  void Refresh();
  void LoadIncrements(const IConstFilterPropertiesVariations& variations);
  void AdvanceRecords();
  void GlideStep(double* frame);
  void QuietStep(double* frame);

  CDelayLineBank m_bank;
  Record m_records[kMaxOrders + 1];
  int m_orders = 0;
  double m_maxDelay;
  CDelayTimeControl m_time;
  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  bool m_spillover = false;
};

} // namespace Korva::Audio::DSP::Filters
