#pragma once

#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Audio::DSP::Functions {

// A feed-forward comb: dry·x[n] + wet·x[n - delay], delay in samples (may be
// fractional). Defaults: dry 1, the rest 0.
class CCombFilterFrequencyResponse : public virtual Math::IFunction
{
public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // True only when every value was read.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetUp(double dry, double wet, double delay)
  {
    m_dry = dry;
    m_wet = wet;
    m_delay = delay;
  }
  void SetSampleRate(double sampleRate) { m_invSampleRate = sampleRate != 0 ? 1 / sampleRate : 0; }
  void SetInvSampleRate(double invSampleRate) { m_invSampleRate = invSampleRate; }

protected:
  double m_dry = 1;
  double m_wet = 0;
  double m_delay = 0;
  double m_invSampleRate = 0;
};

// |dry + wet·e^-jθ|, θ = 2π·f·delay / rate (no Nyquist limit).
class CCombFilterGain : public CCombFilterFrequencyResponse
{
public:
  static const char* GetClassId() { return "{79A2BB67-F753-4ab1-AB12-B4F6B41116AD}"; }
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double frequency) const override;
  Math::IFunction* Clone() const override { return new CCombFilterGain(*this); }
};

// A feedback comb: line[n] = x[n] + feedback·line[n - delay], output
// dry·x[n] + wet·feedback·line[n - delay]. Defaults: dry 1, the rest 0.
class CCombFilterIIRFrequencyResponse : public virtual Math::IFunction
{
public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // True only when every value was read.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetUp(double dry, double wet, double feedback, double delay)
  {
    m_dry = dry;
    m_wet = wet;
    m_feedback = feedback;
    m_delay = delay;
  }
  void SetSampleRate(double sampleRate) { m_invSampleRate = sampleRate != 0 ? 1 / sampleRate : 0; }
  void SetInvSampleRate(double invSampleRate) { m_invSampleRate = invSampleRate; }

protected:
  double m_dry = 1;
  double m_wet = 0;
  double m_feedback = 0;
  double m_delay = 0;
  double m_invSampleRate = 0;
};

// The exact magnitude of that recursion:
// |dry + wet·g·e^-jθ / (1 - g·e^-jθ)|, g the feedback.
class CCombFilterIIRGain : public CCombFilterIIRFrequencyResponse
{
public:
  static const char* GetClassId() { return "{84679B10-8113-4A83-A01B-EB03E119620A}"; }
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double frequency) const override;
  Math::IFunction* Clone() const override { return new CCombFilterIIRGain(*this); }
};

} // namespace Korva::Audio::DSP::Functions
