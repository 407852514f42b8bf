#pragma once

#include "Korva/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"
#include "Korva/Audio/DSP/Functions/CBiquadFrequencyResponse.h"
#include "Korva/Audio/DSP/Functions/CMonoQuadFrequencyResponse.h"
#include "Korva/Core/Buffers/Copier.h"
#include "Korva/Core/Buffers/GrowthStrategy.h"
#include "Korva/Core/Buffers/TDynamicVector.h"

namespace Korva::Audio::DSP::Functions {

// The magnitude response of a biquad cascade with an optional first-order
// stage: the product of the sections' magnitudes.
class CFilterCascadeGainResponse : public virtual Math::IFunction
{
public:
  // Saved data naming more sections than this is refused: no design of ours
  // comes near it, and a hostile count must not size an allocation.
  static constexpr int kMaxBiquads = 4096;

  static const char* GetClassId() { return "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}"; }

  CFilterCascadeGainResponse() = default;
  CFilterCascadeGainResponse(const CFilterCascadeGainResponse& other) = default;
  CFilterCascadeGainResponse& operator=(const CFilterCascadeGainResponse& other) = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double frequency) const override;
  Math::IFunction* Clone() const override { return new CFilterCascadeGainResponse(*this); }
  // True when every value was read, otherwise whether the stream is
  // incremental; a section count outside 0 .. kMaxBiquads is a failure that
  // keeps the current sections.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // The inverse (0 for a rate of 0) goes to every section.
  void SetSampleRate(double sampleRate);
  // Describes the processor's sections and odd stage; true when anything
  // changed.
  bool Assign(const Algorithm::BiquadFiltersCascadeProc<double>& processor);

  // Room for count sections, so that later designs up to it allocate
  // nothing.
  void ReserveBiquads(int count);
  int GetBiquadsCount() const { return m_biquads.GetCount(); }
  const CBiquadGain& GetBiquad(int index) const { return m_biquads[index]; }
  bool GetUseOddStage() const { return m_useOddStage; }
  const CMonoQuadGain& GetOddFilter() const { return m_oddFilter; }

  bool operator==(const CFilterCascadeGainResponse& other) const;

private:
  class CBiquadsReader;
  using Biquads = Core::TDynamicVector<CBiquadGain, Core::CExpGrowthStrategy, Core::TEqualOperatorCopier>;

  void SetBiquadsCount(int count);

  Biquads m_biquads;
  bool m_useOddStage = false;
  CMonoQuadGain m_oddFilter;
};

} // namespace Korva::Audio::DSP::Functions
