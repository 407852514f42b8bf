#pragma once

#include "Korva/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/CPerSampleIO.h"
#include "Korva/Audio/DSP/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/CDelayTimeControl.h"
#include "Korva/Core/TCircularBuffer.h"

#include <vector>

namespace Korva::Audio::DSP::Filters {

// A delay without feedback that repeats its input "Repeats" times, tap k at
// k times the delay (in ms or a note value of the host tempo), with a level
// that "Decay" lets fall (or, negative, rise) and a home channel per tap
// that "Spread" singles out. Delay changes glide, or in Quiet Mode fade out,
// jump and fade back in. A synced delay whose last tap would lie beyond the
// lines is held at the longest delay they give.
class CMultiTapDelay : public CBaseCoreDSPFilter
{
public:
  struct Create
  {
    int channels = 2;
    int maxRepeats = 8;
    double maxDelay = 5000.0; // ms
  };

  enum Parameter
  {
    kRepeats = 0,
    kDelay,
    kSyncDelay,
    kDecay,
    kSpread,
    kMix,
    kSync,
    kGain,
    kSpillover,
    kQuietMode,
    kParametersCount
  };

  explicit CMultiTapDelay(const Create& create);
  CMultiTapDelay(const CMultiTapDelay& source) = default;

  IFilter* Clone() const override { return new CMultiTapDelay(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  int GetTailSize() const override;
  bool IsSpilloverEnabled() const override { return m_spillover; }

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override { ResetDelay(true); }
  void DoProcess(const FilterProcessRecord& record) override;

  virtual void ResetDelay(bool clearLines);

  double GetTapGain(int channel, int tap) const;
  int GetActiveTaps() const { return m_activeTaps; }
  double GetCurrentDelay() const { return m_time.GetCurrent(); }
  double GetTargetDelay() const { return m_time.GetTarget(); }

private:
  struct Record
  {
    double repeats = 1.0;
    double delay = 0.0;
    double syncNote = 0.0;
    double decay = 0.0;
    double spread = 0.0;
    double mix = 0.0;
    double sync = 0.0;
    double gain = 1.0;
  };
  // A tap's delay, and per channel the sample it read last (its reads move
  // with the line's writes, one sample per frame).
  struct Tap
  {
    int delayInteger = 0;
    double delayFraction = 0.0;
    std::vector<double> lastSamples;
  };
  static constexpr int kMaxOrders = 2;

  void Refresh();
  void ArmTap(int tap);
  void SetTapDelays();
  void LoadIncrements(const IConstFilterPropertiesVariations& variations);
  void AdvanceRecords();
  void TapLoop(double* frame, double fade);
  void GlideStep(double* frame);
  void QuietStep(double* frame);
  double GetLongestTapDelay() const;

  Record m_records[kMaxOrders + 1];
  int m_orders = 0;
  int m_maxRepeats;
  std::vector<Tap> m_taps;
  std::vector<Core::TCircularBuffer<double>> m_lines;
  // Channel by channel, m_maxRepeats gains each.
  std::vector<double> m_tapGains;
  double m_maxDelay;
  CDelayTimeControl m_time;
  int m_activeTaps = 1;
  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  bool m_spillover = false;
};

} // namespace Korva::Audio::DSP::Filters
