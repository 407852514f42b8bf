#pragma once

#include "Korva/Audio/DSP/Filters/Delays/CBaseDelayEffect.h"
#include "Korva/Core/Buffers/TCircularBuffer.h"

#include <vector>

namespace Korva::Audio::DSP::Filters {

// A delay without feedback that repeats its input "Repeats" times, tap k at
// k times the delay (in ms or a note value of the host tempo), with a level
// that "Decay" lets fall (or, negative, rise) and a home channel per tap
// that "Spread" singles out. Delay changes glide, or in Quiet Mode fade out,
// jump and fade back in. A synced delay whose last tap would lie beyond the
// lines is held at the longest delay they give.
class CMultiTapDelay : public CBaseDelayEffect
{
public:
  struct Create
  {
    int channels = 2;
    int maxRepeats = 8;
    double maxDelay = 5000.0; // ms
  };

  enum EParam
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
    kParamsCount
  };

  explicit CMultiTapDelay(const Create& create);
  CMultiTapDelay(const CMultiTapDelay& source) = default;

  IFilter* Clone() const override { return new CMultiTapDelay(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  int GetTailSize() const override;

  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void DoProcess(const FilterProcessRecord& record) override;

  void ResetDelay(bool clearLines) override;

  double GetTapGain(int channel, int tap) const;
  int GetActiveTaps() const { return m_activeTaps; }

private:
  // A tap's delay, and per channel the sample it read last (its reads move
  // with the line's writes, one sample per frame).
  struct Tap
  {
    int delayInteger = 0;
    double delayFraction = 0.0;
    std::vector<double> lastSamples;
  };

  void Refresh() override;
  // The taps read at their multiples of the current delay.
  void ApplyDelay() override;
  // A tap's delay at its multiple of the current one.
  void SetTapDelay(int tap);
  // A tap that starts reading: its delay, and nothing read before.
  void ArmTap(int tap);
  void TapLoop(double* frame, double fade);
  double GetLongestTapDelay() const;

  int m_maxRepeats;
  std::vector<Tap> m_taps;
  std::vector<Core::TCircularBuffer<double>> m_lines;
  // Channel by channel, m_maxRepeats gains each.
  std::vector<double> m_tapGains;
  int m_activeTaps = 1;
};

} // namespace Korva::Audio::DSP::Filters
