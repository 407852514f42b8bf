#pragma once

#include "Korva/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"
#include "Korva/Audio/DSP/Algorithm/CLFO.h"
#include "Korva/Audio/DSP/Algorithm/TempoSync.h"
#include "Korva/Audio/DSP/Filters/Frames/CEffectCurves.h"
#include "Korva/Audio/DSP/Filters/Modulation/TModulationEffect.h"
#include "Korva/Audio/DSP/Functions/CBiquadFrequencyResponse.h"
#include "Korva/Math/Compositions/CFunctionsComposition.h"

#include <vector>

namespace Korva::Audio::DSP::Filters {

// The wah's values in processing units: gains linear, the pedal position
// and Swing' as fractions, Depth' = Depth / 50, Sensitivity' = Sensitivity
// / 20, times in samples, angles in radians per sample, half bandwidths in
// octaves, peak amplitudes A = 10^(dB / 40). Within a block the values the
// wah holds (the mode switches, the follower, "Hi Freq", "Sync") keep their
// block-start value; gains and peaks ramp by factors, the rest by steps.
struct WahValues
{
  double inGain = 1.0;
  double outGain = 1.0;
  double position = 0.0;
  double autoMode = 0.0;
  double depth = 0.0;
  double sensitivity = 0.0;
  double attack = 0.0;
  double release = 0.0;
  double loOmega = 0.0;
  double loHalfBandwidth = 0.0;
  double loPeak = 1.0;
  double loGain = 1.0;
  double hiOmega = 0.0;
  double hiHalfBandwidth = 0.0;
  double hiPeak = 1.0;
  double hiGain = 1.0;
  double autoType = 0.0;
  double rate = 0.0;
  double syncRate = 0.0;
  double swing = 0.0;
  double sync = 0.0;
  double phase = 0.0;

  void Advance(const WahValues& increments);
};

// The wah ("Quorl Wah"): per channel one peaking section whose centre,
// bandwidth, peak and output gain blend geometrically between a "Lo" setting
// (pedal up, position 0) and a "Hi" setting (pedal down, position 1). With
// "Auto Mode" the position is pushed toward one end by an envelope follower
// ("Auto Wah") or by two LFOs mixed by "Swing" ("LFO Wah", free or locked to
// the host's song position). It shows the pedal position and the responses
// at position 0, at the current position and at position 1.
class CQuorlWah : public TModulationEffect<CQuorlWah, WahValues>
{
public:
  enum EParam
  {
    kInGain = 0,
    kOutGain,
    kPosition,
    kAutoMode,
    kDepth,
    kSensitivity,
    kAttack,
    kRelease,
    kLoFreq,
    kLoBW,
    kLoPeak,
    kLoGain,
    kHiFreq,
    kHiBW,
    kHiPeak,
    kHiGain,
    kAutoType,
    kRate,
    kSyncRate,
    kSwing,
    kSync,
    kPhase,
    kParamsCount
  };

  // The highest centre the filter is tuned to: close below Nyquist, where
  // the design turns unstable (sin w changes sign); "Hi Freq" 22 kHz at
  // 44.1 kHz and below lands here.
  static constexpr double kMaxOmega = 0.99 * 3.141592653589793;

  explicit CQuorlWah(int channels);
  CQuorlWah(const CQuorlWah& source) = default;

  IFilter* Clone() const override { return new CQuorlWah(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  int GetTailSize() const override { return m_autoMode ? 3 * m_releaseSamples : 0; }
  bool UpdateOutputParams() override;
  bool UpdateOutputData() override;
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override
  {
    return m_curves.curves;
  }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_curves.curves.GetDirtyFlags(); }

  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;

  // The pedal position in use, pushes included (0 to 1).
  double CurrentPedalPosition() const;
  double GetEnvelope() const { return m_envelope; }
  double GetModulationRate() const { return m_rate; }
  // Where the first LFO stands in its cycle (0 to 1), the lock's correction
  // included.
  double GetModulationPhase() const;

private:
  friend TModulationEffect;

  // One end of the pedal's travel; the blend runs geometrically between.
  struct Setting
  {
    double gain = 1.0;
    double peak = 1.0;
    double omega = 0.0;
    double halfBandwidth = 0.0;
  };
  struct Channel
  {
    Algorithm::BiquadSectionState<double> state;
  };
  // The responses at position 0, at the pedal and at position 1, each shown
  // in dB; a copy shows its own responses.
  struct ResponseCurves
  {
    ResponseCurves() { Bind(); }
    ResponseCurves(const ResponseCurves& source)
        : responses{source.responses[0], source.responses[1], source.responses[2]}
    {
      Bind();
    }
    ResponseCurves& operator=(const ResponseCurves&) = delete;
    void Bind();

    Functions::CBiquadGain responses[3];
    Math::CFunctionsComposition decibels[3]{Math::CFunctionsComposition(2, false), Math::CFunctionsComposition(2, false),
                                            Math::CFunctionsComposition(2, false)};
    TEffectCurves<3> curves;
  };

  bool TakeRecord(const Containers::IConstValueVector<double>& values, WahValues& record) const;
  void UpdateModulation();
  void UpdateLFOs();
  bool FollowTransport(const FilterProcessRecord& record);
  void ProcessFrame(double* frame);
  void EndSamples();

  double Push(float lfoMix, double envelope) const;
  double PushedPosition(double push) const;
  float LFOMix(double position1, double position2) const;
  // The section at pedal position p, and its output gain.
  double Design(double p, Algorithm::BiquadCoefficients<double>& c) const;
  static void DesignSetting(const Setting& setting, Algorithm::BiquadCoefficients<double>& c);
  static bool Store(Functions::CBiquadGain& curve, const Algorithm::BiquadCoefficients<double>& c, double gain);

  std::vector<Channel> m_channels;
  Setting m_lo;
  Setting m_hi;
  // The logarithms of Hi over Lo, so a blend costs one exponential each.
  Setting m_logRatio;
  bool m_autoMode = false;
  bool m_lfoMode = false;
  double m_envelope = 0.0;
  double m_sensitivityGain = 1.0;
  double m_sensitivityScale = 0.0;
  double m_attack = 0.0;
  double m_release = 0.0;
  int m_releaseSamples = 0;
  double m_rate = 0.0;
  float m_swing = 0.0f;
  Algorithm::CLFO m_cosine;
  Algorithm::CLFO m_pulse;
  Algorithm::TempoSyncState m_sync;
  ResponseCurves m_curves;
  bool m_curvesPending = true;
};

} // namespace Korva::Audio::DSP::Filters
