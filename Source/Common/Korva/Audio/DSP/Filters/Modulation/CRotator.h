#pragma once

#include "Korva/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"
#include "Korva/Audio/DSP/Algorithm/CLFO.h"
#include "Korva/Audio/DSP/Algorithm/TempoSync.h"
#include "Korva/Audio/DSP/Filters/Modulation/CModulatedDelay.h"
#include "Korva/Audio/DSP/Filters/Modulation/CRotatorState.h"
#include "Korva/Audio/DSP/Filters/Modulation/TModulationEffect.h"

#include <vector>

namespace Korva::Audio::DSP::Filters {

// The rotator's values in processing units: the tremolo depth as a fraction
// of the level swing (Tremolo / 200), the Doppler depth in samples, the
// cut-off in radians per sample, the rates in turns per second, the times
// in samples, the sync indices, switches and "Reset LFO" as given, twice
// "Reverse", the percentages as fractions. Every value but "Reset LFO"
// ramps by steps.
struct RotatorValues
{
  double tremolo = 0.0;
  double doppler = 0.0;
  double cutoff = 0.0;
  double speed = 0.0;
  double brake = 0.0;
  double reverse = 0.0;
  double warping = 0.0;
  double slowRate = 0.0;
  double fastRate = 0.0;
  double slowSync = 0.0;
  double fastSync = 0.0;
  double accel = 0.0;
  double decel = 0.0;
  double level = 0.0;
  double spread = 0.0;
  double dryWet = 0.0;
  double sync = 0.0;
  double dephase = 0.0;
  double reset = 0.0;

  void Advance(const RotatorValues& increments);
};

// The rotator ("Rotator"): a rotating loudspeaker. Every channel's rotor,
// read from a cosine (skewed toward a pulse by "Warping"), moves a short
// Doppler delay (up to 2 ms), a tremolo and a low-pass that darkens the
// sound while the rotor faces away. The rotors turn at a slow or a fast
// rate (rpm or a note value locked to the song position), accelerate and
// decelerate between them, stop at once on "Brake", and can be spread,
// mirrored ("Reverse") and offset ("Dephase"). The angle of a stopped rotor
// is kept with the plug-in state.
class CRotator : public TModulationEffect<CRotator, RotatorValues, 2>
{
public:
  struct Config
  {
    int channels = 8;
  };

  enum EParam
  {
    kTremolo = 0,
    kDoppler,
    kHiCut,
    kSpeed,
    kBrake,
    kReverse,
    kWarping,
    kLoRate,
    kHiRate,
    kSyncLoRate,
    kSyncHiRate,
    kAccel,
    kDecel,
    kLevel,
    kSpread,
    kDryWet,
    kSync,
    kDephase,
    kResetLFO,
    kParamsCount
  };
  enum Output
  {
    kLFOOutput = 0,
    kAngleOutput
  };

  explicit CRotator(const Config& config);
  CRotator(const CRotator& source) = default;

  IFilter* Clone() const override { return new CRotator(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  int GetTailSize() const override { return static_cast<int>(2.0 * m_lines.GetDelay() + 0.5); }
  Serialization::ISerializable* GetDSPState() override { return &m_state; }
  void CaptureDSPState() override;
  void RestoreDSPState() override { m_pendingPosition = m_state.position; }
  bool IsGenerator() const override { return true; }

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnSkipSamples(int samples) override;
  void ComputeOutputParams() override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;

  // Turns per second now and where the rate is heading.
  double GetRotationRate() const { return m_rate; }
  double GetTargetRate() const { return m_targetRate; }
  // Channel c's rotor position (a fraction of a turn) without its offsets.
  double GetRotorPhase(int channel) const;

private:
  friend TModulationEffect;

  struct Rotor
  {
    Algorithm::CLFO cosine{4096};
    Algorithm::CLFO pulse{4096};
    Algorithm::BiquadCoefficients<double> lowPass;
    Algorithm::BiquadSectionState<double> state;
  };

  bool TakeRecord(const Containers::IConstValueVector<double>& values, RotatorValues& record) const;
  void UpdateModulation();
  bool FollowTransport(const FilterProcessRecord& record);
  void BeginSamples();
  void ProcessFrame(double* frame);
  void EndSamples();

  // How far the rate has come toward its target and the correction with it.
  void MoveRate(double correction);
  // The rotor value h of the tables read at the two positions.
  static double RotorValue(const Rotor& rotor, double cosinePosition, double pulsePosition, float warping);
  void ResetPhases();

  std::vector<Rotor> m_rotors;
  CModulatedDelay m_lines;
  double m_dopplerUnit = 0.0;
  double m_maxAngle = 1.0;
  // The cut-off held inside the sweep's range, and ln(maximum angle /
  // cut-off), so the sweep costs one exponential.
  double m_cutoff = 1.0;
  double m_logCutoffSpan = 0.0;
  bool m_lowPassOn = false;
  double m_accel = 1.0;
  double m_decel = 1.0;
  double m_rate = 0.0;
  double m_targetRate = 0.0;
  double m_applied = 0.0;
  float m_warping = 0.0f;
  bool m_started = false;
  Algorithm::TempoSyncState m_sync;
  CRotatorState m_state;
  double m_pendingPosition = -1.0;
  bool m_resetLatch = false;
  bool m_idle = false;
};

} // namespace Korva::Audio::DSP::Filters
