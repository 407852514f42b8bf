#pragma once

#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Audio::DSP::Functions {

// A waveshaper's transfer curve: three straight segments through the origin
// joined by two parabolic soft knees, built from a lower and an upper break
// point. The default is the identity.
class CWaveShapingFunction : public virtual Math::IFunction
{
public:
  static const char* GetClassId() { return "{F85A01EE-14A2-433e-B0B0-1C0D7E087306}"; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override;
  Math::IFunction* Clone() const override { return new CWaveShapingFunction(*this); }
  // Reads the nine values (an absent one stays), then derives the knee
  // coefficients; true only when all nine were read.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // The break points (scaled horizontally by xScale unless they lie on the
  // diagonal, and put in order), the knee amount (a fraction of the distance
  // to the neighbouring point or to 0 and 1) and the value at input 1.
  void SetUp(double xDown, double yDown, double xUp, double yUp, double knee, double xScale, double yAtOne);

  double GetUpKnee() const { return m_upKnee; }
  double GetDownKnee() const { return m_downKnee; }
  double GetUpRatio() const { return m_upRatio; }
  double GetMidRatio() const { return m_midRatio; }
  double GetDownRatio() const { return m_downRatio; }
  double GetXUp() const { return m_xUp; }
  double GetXDown() const { return m_xDown; }

  // The nine saved fields (the knee coefficients follow from them).
  bool operator==(const CWaveShapingFunction& other) const;

private:
  void UpdateKneeCoefficients();

  double m_upKnee = 0;
  double m_downKnee = 0;
  double m_xUp = 1;
  double m_yUp = 1;
  double m_upRatio = 1;
  double m_midRatio = 1;
  double m_xDown = 1;
  double m_yDown = 0;
  double m_downRatio = 1;
  // Derived from the ratios.
  double m_upKneeP1 = 0;
  double m_upKneeP2 = 1;
  double m_downKneeQ1 = 0;
  double m_downKneeQ2 = 1;
};

// Two curves, one for positive inputs and one (mirrored) for negative ones.
class CAsymWaveShapingFunction : public virtual Math::IFunction
{
public:
  static const char* GetClassId() { return "{F1C8A05E-D89E-4400-85C0-5983F727E7AF}"; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  // f+(x) for x >= 0, -f-(-x) below.
  double Evaluate(double x) const override;
  Math::IFunction* Clone() const override { return new CAsymWaveShapingFunction(*this); }
  // True only when both curves were read.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  CWaveShapingFunction& GetPositiveFunction() { return m_positiveFunction; }
  CWaveShapingFunction& GetNegativeFunction() { return m_negativeFunction; }
  const CWaveShapingFunction& GetPositiveFunction() const { return m_positiveFunction; }
  const CWaveShapingFunction& GetNegativeFunction() const { return m_negativeFunction; }

  bool operator==(const CAsymWaveShapingFunction& other) const
  {
    return m_positiveFunction == other.m_positiveFunction && m_negativeFunction == other.m_negativeFunction;
  }

private:
  CWaveShapingFunction m_positiveFunction;
  CWaveShapingFunction m_negativeFunction;
};

} // namespace Korva::Audio::DSP::Functions
