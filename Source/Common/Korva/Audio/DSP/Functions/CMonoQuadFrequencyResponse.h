#pragma once

#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Audio::DSP::Functions {

// A first-order section H(z) = (b0 + b1 z^-1) / (1 - a1 z^-1) as a function
// of the frequency in Hz, for drawing. All fields default to 0.
class CMonoQuadFrequencyResponse : public virtual Math::IFunction
{
public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // True when every value was read, otherwise whether the stream is
  // incremental.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetCoefficients(double b0, double b1, double a1)
  {
    m_inputCoeff0 = b0;
    m_inputCoeff1 = b1;
    m_outputCoeff1 = a1;
  }
  // 0 for a rate of 0.
  void SetSampleRate(double sampleRate) { m_invSampleRate = sampleRate != 0 ? 1 / sampleRate : 0; }
  void SetInvSampleRate(double invSampleRate) { m_invSampleRate = invSampleRate; }

  double GetInputCoeff0() const { return m_inputCoeff0; }
  double GetInputCoeff1() const { return m_inputCoeff1; }
  double GetOutputCoeff1() const { return m_outputCoeff1; }
  double GetInvSampleRate() const { return m_invSampleRate; }

  bool operator==(const CMonoQuadFrequencyResponse& other) const;

protected:
  double m_inputCoeff0 = 0;
  double m_inputCoeff1 = 0;
  double m_outputCoeff1 = 0;
  double m_invSampleRate = 0;
};

// |H(e^jw)|, linear.
class CMonoQuadGain : public CMonoQuadFrequencyResponse
{
public:
  static const char* GetClassId() { return "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}"; }
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double frequency) const override;
  Math::IFunction* Clone() const override { return new CMonoQuadGain(*this); }
};

// The phase lag in turns, modulo one turn; 0 above Nyquist.
class CMonoQuadPhaseShift : public CMonoQuadFrequencyResponse
{
public:
  static const char* GetClassId() { return "{48B0C70A-D795-4688-B588-A030C7283963}"; }
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double frequency) const override;
  Math::IFunction* Clone() const override { return new CMonoQuadPhaseShift(*this); }
};

} // namespace Korva::Audio::DSP::Functions
