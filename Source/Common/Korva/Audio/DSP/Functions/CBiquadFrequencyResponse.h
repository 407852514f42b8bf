#pragma once

#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Audio::DSP::Functions {

// A second-order section
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2)
// as a function of the frequency in Hz. Defaults: a unity section (b0 = 1).
class CBiquadFrequencyResponse : public virtual Math::IFunction
{
public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // True when every value was read, otherwise whether the stream is
  // incremental.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetCoefficients(double b0, double b1, double b2, double a1, double a2)
  {
    m_inputCoeff0 = b0;
    m_inputCoeff1 = b1;
    m_inputCoeff2 = b2;
    m_outputCoeff1 = a1;
    m_outputCoeff2 = a2;
  }
  void SetSampleRate(double sampleRate) { m_invSampleRate = sampleRate != 0 ? 1 / sampleRate : 0; }
  void SetInvSampleRate(double invSampleRate) { m_invSampleRate = invSampleRate; }

  double GetInputCoeff0() const { return m_inputCoeff0; }
  double GetInputCoeff1() const { return m_inputCoeff1; }
  double GetInputCoeff2() const { return m_inputCoeff2; }
  double GetOutputCoeff1() const { return m_outputCoeff1; }
  double GetOutputCoeff2() const { return m_outputCoeff2; }
  double GetInvSampleRate() const { return m_invSampleRate; }

  bool operator==(const CBiquadFrequencyResponse& other) const;

protected:
  double m_inputCoeff0 = 1;
  double m_inputCoeff1 = 0;
  double m_inputCoeff2 = 0;
  double m_outputCoeff1 = 0;
  double m_outputCoeff2 = 0;
  double m_invSampleRate = 0;
};

// |H(e^jw)|, linear.
class CBiquadGain : public CBiquadFrequencyResponse
{
public:
  static const char* GetClassId() { return "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}"; }
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double frequency) const override;
  Math::IFunction* Clone() const override { return new CBiquadGain(*this); }
};

// The phase lag in turns, modulo one turn; 0 above Nyquist.
class CBiquadPhaseShift : public CBiquadFrequencyResponse
{
public:
  static const char* GetClassId() { return "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}"; }
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double frequency) const override;
  Math::IFunction* Clone() const override { return new CBiquadPhaseShift(*this); }
};

} // namespace Korva::Audio::DSP::Functions
