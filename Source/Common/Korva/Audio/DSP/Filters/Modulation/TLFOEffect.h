#pragma once

#include "Korva/Audio/DSP/Filters/Modulation/CModulationLFOs.h"
#include "Korva/Audio/DSP/Filters/Modulation/TModulationEffect.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

namespace Korva::Audio::DSP::Filters {

// The values every LFO effect has: Depth' (a fraction of the effect's own
// scale), the linear gain (a per-sample factor in the increment records)
// and the modulation. An effect's values derive from it and advance it
// first.
struct LFOEffectValues
{
  double depth = 0.0;
  double gain = 1.0;
  CModulationLFOs::Settings modulation;

  void Advance(const LFOEffectValues& increments)
  {
    depth += increments.depth;
    gain *= increments.gain;
    CModulationLFOs::AddIncrements(modulation, increments.modulation);
  }
};

// The block frame of the effects whose modulation is one LFO per channel
// (CModulationLFOs): Values derives from LFOEffectValues. The tempo sync,
// the phase wrap at the block end and the "LFO" output are theirs in
// common; Derived names its parameters kDepth, kRate, kSyncRate, kSync,
// kSpread, kDephase and kGain and adds TakeRecord (after TakeLFOValues),
// UpdateModulation and ProcessFrame (see TModulationEffect).
template <class Derived, class Values>
class TLFOEffect : public TModulationEffect<Derived, Values>
{
public:
  // "LFO": where channel 0's modulation stands at its centre phase, 50 on
  // the centre line (and without channels).
  void ComputeOutputParams() override
  {
    this->m_outputValues.SetValue(
        0, m_lfos.GetCount() == 0 ? 50.0 : 50.0 + m_outputSign * 50.0 * m_lfos.GetValue(this->m_records[0].modulation));
  }

  double GetModulationRate() const { return m_lfos.GetRate(); }
  // Where channel 0's modulation stands in its cycle (0 to 1), the lock's
  // correction included.
  double GetModulationPhase() const { return m_lfos.GetPhase(this->m_records[0].modulation); }

protected:
  // quarterCycle: where on the beat a locked cycle starts (CModulationLFOs);
  // outputSign: +1 when "LFO" shows the sine, -1 when it shows it inverted.
  TLFOEffect(int channels, double quarterCycle, double outputSign)
      : TModulationEffect<Derived, Values>(channels), m_lfos(quarterCycle), m_outputSign(outputSign)
  {}
  TLFOEffect(const TLFOEffect&) = default;

  // The shared values of a full parameter row ("Depth" times depthScale);
  // false for a short one.
  bool TakeLFOValues(const Containers::IConstValueVector<double>& values, LFOEffectValues& record,
                     double depthScale) const
  {
    if (values.GetCount() < Derived::kParamsCount)
      return false;
    record.depth = values.GetValue(Derived::kDepth) * depthScale;
    record.gain = Math::FunctionsLibrary::FromdB(values.GetValue(Derived::kGain));
    record.modulation = CModulationLFOs::FromValues(
        values, {Derived::kRate, Derived::kSyncRate, Derived::kSync, Derived::kSpread, Derived::kDephase});
    return true;
  }

  bool FollowTransport(const FilterProcessRecord& record)
  {
    return m_lfos.FollowTransport(record.transport, this->m_records[0].modulation, this->m_sampleRate);
  }
  void UpdateLFOs() { m_lfos.Update(this->m_records[0].modulation, this->m_sampleRate); }
  void EndSamples() { m_lfos.WrapPhases(); }

  CModulationLFOs m_lfos;

private:
  double m_outputSign;
};

} // namespace Korva::Audio::DSP::Filters
