#pragma once

#include "Korva/DataModel/Objects/Params/EParamType.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"

#include <memory>

namespace Korva::Math {
class IFunction;
} // namespace Korva::Math

namespace Korva::DataModel::Objects {
// Applies a parameter type to a value: boolean and trigger become max when
// above the middle of the range (exactly half gives min), integers round to
// the nearest integer (halves away from zero), other types are unchanged.
// Nothing is clamped into [min, max].
double ParamTypeConstrain(EParamType type, double value, double min, double max);

// Positions linear over min..max; a min above max reverses the direction.
class CLinearPositionMapper : public virtual IParamPositionMapper
{
public:
  CLinearPositionMapper(EParamType type, double min, double max);

  double ValueToPosition(double value) const override;
  double PositionToValue(double position) const override;
  IParamPositionMapper* Clone() const override { return new CLinearPositionMapper(*this); }
  // PositionToValue without the virtual call, for loops that hold this very
  // mapper (the exact class, no subclass).
  double MapPositionToValue(double position) const
  {
    const double value = position * (m_max - m_min) + m_min;
    return m_type == kReal ? value : ParamTypeConstrain(m_type, value, m_min, m_max);
  }

  void SetType(EParamType type) { m_type = type; }
  void SetMin(double min);
  void SetMax(double max);
  EParamType GetType() const { return m_type; }
  double GetMin() const { return m_min; }
  double GetMax() const { return m_max; }

private:
  void UpdateRange() { m_range = m_max == m_min ? 1.0 : m_max - m_min; }

  EParamType m_type;
  double m_min;
  double m_max;
  double m_range = 1.0; // max − min, or 1 for an empty range
};

// Positions logarithmic over min..max (frequencies). With min 0 only max
// itself has a position other than 0.
class CLogPositionMapper : public virtual IParamPositionMapper
{
public:
  CLogPositionMapper(EParamType type, double min, double max);

  double ValueToPosition(double value) const override;
  double PositionToValue(double position) const override;
  IParamPositionMapper* Clone() const override { return new CLogPositionMapper(*this); }

private:
  EParamType m_type;
  double m_min;
  double m_max;
  double m_scale; // 1 / ln(max / min), or 1 when min is 0 or equals max
};

// Positions through a pair of normalised curves of the formula engine: the
// value is min + (max − min) · positionToValue(p); the position is
// valueToPosition of the normalised value.
class CFunctionPositionMapper : public virtual IParamPositionMapper
{
public:
  // Takes ownership of both functions; a null function maps as the identity.
  CFunctionPositionMapper(EParamType type, Math::IFunction* positionToValue, Math::IFunction* valueToPosition,
                          double min, double max);
  CFunctionPositionMapper(const CFunctionPositionMapper& source);
  CFunctionPositionMapper& operator=(const CFunctionPositionMapper&) = delete;
  ~CFunctionPositionMapper() override;

  double ValueToPosition(double value) const override;
  double PositionToValue(double position) const override;
  IParamPositionMapper* Clone() const override { return new CFunctionPositionMapper(*this); }

private:
  EParamType m_type;
  double m_min;
  double m_max;
  double m_inverseRange; // 1 / (max − min), or 1 for an empty range
  std::unique_ptr<Math::IFunction> m_positionToValue;
  std::unique_ptr<Math::IFunction> m_valueToPosition;
};

// The response kinds of skins ("response_curve") and MIDI mappings.
enum EResponseKind : int
{
  kResponseLog3 = 0,
  kResponseLog2 = 1,
  kResponseLog1 = 2,
  kResponseLog0 = 3,
  kResponseSquareRoot = 4,
  kResponseLog = 5,
  kResponseLinear = 6,
  kResponseExp = 7,
  kResponseSquare = 8,
  kResponseExp0 = 9,
  kResponseExp1 = 10,
  kResponseExp2 = 11,
  kResponseExp3 = 12,
};

// The kind of a skin keyword ("log3", "square_root", "exp" ...); a null or
// unknown keyword gives kResponseLinear.
int GetResponseKind(const char* keyword);

// The two shared functions of a response kind (0..12; any other kind gives the
// identity twice). Kind k and kind 12 − k are mirror images. The functions
// belong to the formula engine and are never freed by the caller.
void GetResponseFunctions(int kind, const Math::IFunction*& positionToValue, const Math::IFunction*& valueToPosition);
} // namespace Korva::DataModel::Objects
