/*
 * Converts between parameter values and positions in three ways: linearly, logarithmically and
 * through a pair of functions. The mappers share ParamTypeConstrain, which fits a value to the
 * parameter's type. The keyword lookup and the response table at the end supply function pairs
 * from which a function mapper can be built.
 */
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include "Korva/DataModel/Objects/Text/ParamValueText.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/IFunction.h"

#include <cmath>
#include <cstring>

namespace Korva::DataModel::Objects {
namespace {
double Evaluate(const std::unique_ptr<Math::IFunction>& function, double x)
{
  return function != nullptr ? function->Evaluate(x) : x;
}

Math::IFunction* CloneOf(const std::unique_ptr<Math::IFunction>& function)
{
  return function != nullptr ? function->Clone() : nullptr;
}
} // namespace

double ParamTypeConstrain(EParamType type, double value, double min, double max)
{
  if (IsSwitchType(type))
    return (value - min) > (max - min) * 0.5 ? max : min;
  if (type == kInteger)
    return RoundToSignificantDigits(-1, value);
  return value;
}

CLinearPositionMapper::CLinearPositionMapper(EParamType type, double min, double max)
    : m_type(type), m_min(min), m_max(max)
{
  // ValueToPosition divides by m_range, so every change of a limit has to be followed by this
  // call.
  UpdateRange();
}

void CLinearPositionMapper::SetMin(double min)
{
  m_min = min;
  UpdateRange();
}

void CLinearPositionMapper::SetMax(double max)
{
  m_max = max;
  UpdateRange();
}

double CLinearPositionMapper::ValueToPosition(double value) const
{
  return (ParamTypeConstrain(m_type, value, m_min, m_max) - m_min) / m_range;
}

double CLinearPositionMapper::PositionToValue(double position) const
{
  return MapPositionToValue(position);
}

// Equal limits make log(max / min) 0, which has no reciprocal, and a minimum of 0 cannot be a
// divisor, so the scale is 1 in both cases. Otherwise the limits need the same sign for the
// logarithm to exist.
CLogPositionMapper::CLogPositionMapper(EParamType type, double min, double max)
    : m_type(type), m_min(min), m_max(max), m_scale(min == 0.0 || min == max ? 1.0 : 1.0 / std::log(max / min))
{}

double CLogPositionMapper::ValueToPosition(double value) const
{
  // A logarithmic scale cannot start at 0, so only the maximum gets position 1. This matches
  // PositionToValue, where pow(0, 1 - position) is 0 below position 1 and 1 at it.
  if (m_min == 0.0)
    return value == m_max ? 1.0 : 0.0;
  // For a real parameter from 20 to 20000, the value 200 gives ln 10 / ln 1000, a third, and
  // PositionToValue turns a third back into 200.
  return std::log(ParamTypeConstrain(m_type, value, m_min, m_max) / m_min) * m_scale;
}

double CLogPositionMapper::PositionToValue(double position) const
{
  return ParamTypeConstrain(m_type, std::pow(m_min, 1.0 - position) * std::pow(m_max, position), m_min, m_max);
}

// Takes ownership of both functions; a null one stands for the identity.
CFunctionPositionMapper::CFunctionPositionMapper(EParamType type, Math::IFunction* positionToValue,
                                                 Math::IFunction* valueToPosition, double min, double max)
    : m_type(type), m_min(min), m_max(max), m_inverseRange(max == min ? 1.0 : 1.0 / (max - min)),
      m_positionToValue(positionToValue), m_valueToPosition(valueToPosition)
{}

CFunctionPositionMapper::CFunctionPositionMapper(const CFunctionPositionMapper& source)
    : IParamPositionMapper(source), m_type(source.m_type), m_min(source.m_min), m_max(source.m_max),
      m_inverseRange(source.m_inverseRange), m_positionToValue(CloneOf(source.m_positionToValue)),
      m_valueToPosition(CloneOf(source.m_valueToPosition))
{}

CFunctionPositionMapper::~CFunctionPositionMapper() = default;

double CFunctionPositionMapper::ValueToPosition(double value) const
{
  return Evaluate(m_valueToPosition, (ParamTypeConstrain(m_type, value, m_min, m_max) - m_min) * m_inverseRange);
}

double CFunctionPositionMapper::PositionToValue(double position) const
{
  // With a squaring function and a real range of 0 to 10, position 0.5 becomes 0.25 and then 2.5.
  return ParamTypeConstrain(m_type, Evaluate(m_positionToValue, position) * (m_max - m_min) + m_min, m_min, m_max);
}

// Matches the whole keyword, case included; null or an unknown word gives the linear kind.
int GetResponseKind(const char* keyword)
{
  struct CKeyword
  {
    const char* text;
    int kind;
  };
  static const CKeyword kKeywords[] = {
      {"log3", kResponseLog3},     {"log2", kResponseLog2},
      {"log1", kResponseLog1},     {"square_root", kResponseSquareRoot},
      {"log", kResponseLog},       {"exp", kResponseExp},
      {"square", kResponseSquare}, {"exp1", kResponseExp1},
      {"exp2", kResponseExp2},     {"exp3", kResponseExp3},
  };
  if (keyword != nullptr)
    for (const CKeyword& entry : kKeywords)
      if (std::strcmp(entry.text, keyword) == 0)
        return entry.kind;
  return kResponseLinear;
}

// The functions are shared instances, so a caller must clone them before giving them to
// CFunctionPositionMapper, which deletes its own.
void GetResponseFunctions(int kind, const Math::IFunction*& positionToValue, const Math::IFunction*& valueToPosition)
{
  namespace FL = Math::FunctionsLibrary;
  using Accessor = const Math::IFunction& (*)();
  // Position-to-value of kinds 0..6; kind 12 − k swaps the pair of kind k.
  static const Accessor kFirstHalf[7][2] = {
      {&FL::NormLog3Instance, &FL::NormExp3Instance}, {&FL::NormLog2Instance, &FL::NormExp2Instance},
      {&FL::NormLog1Instance, &FL::NormExp1Instance}, {&FL::IdentityInstance, &FL::IdentityInstance},
      {&FL::SquareRootInstance, &FL::SquareInstance}, {&FL::NormLogInstance, &FL::NormExpInstance},
      {&FL::IdentityInstance, &FL::IdentityInstance},
  };
  if (kind < 0 || kind > 12)
    kind = kResponseLinear;
  const bool mirrored = kind > 6;
  // Kind 8 reads row 4, square root and square, and swaps the two, so its position-to-value
  // function is the square.
  const Accessor* pair = kFirstHalf[mirrored ? 12 - kind : kind];
  positionToValue = &pair[mirrored ? 1 : 0]();
  valueToPosition = &pair[mirrored ? 0 : 1]();
}
} // namespace Korva::DataModel::Objects
