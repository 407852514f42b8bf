/*
 * Evaluates a wave shaping curve made of three straight segments joined by two parabolic knees,
 * and an asymmetric form with one such curve for each sign of the input. SetUp turns two points, a
 * knee amount and the output at 1 into slopes and knee half-widths, from which the parabola
 * coefficients are derived. Evaluate uses only these results, so whatever changes them must
 * refresh the coefficients, as SetUp and loading do. The points, slopes and half-widths are saved,
 * not the arguments of SetUp.
 */
#include "Korva/Audio/DSP/Functions/CWaveShapingFunction.h"

#include "Korva/Audio/DSP/Functions/ResponseFields.h"
#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <algorithm>
#include <utility>

namespace Korva::Runtime {
// Each curve class is also registered under its own id as interface id.
template <>
struct TInterfaceTraits<Audio::DSP::Functions::CWaveShapingFunction>
{
  static const char* GetInterfaceId() { return Audio::DSP::Functions::CWaveShapingFunction::GetClassId(); }
  static const char* GetInterfaceName() { return "CWaveShapingFunction"; }
};
template <>
struct TInterfaceTraits<Audio::DSP::Functions::CAsymWaveShapingFunction>
{
  static const char* GetInterfaceId() { return Audio::DSP::Functions::CAsymWaveShapingFunction::GetClassId(); }
  static const char* GetInterfaceName() { return "CAsymWaveShapingFunction"; }
};
} // namespace Korva::Runtime

namespace Korva::Audio::DSP::Functions {

void CWaveShapingFunction::SetUp(double xDown, double yDown, double xUp, double yUp, double knee, double xScale,
                                 double yAtOne)
{
  // Noted before scaling, which may move the point away from 1; the last segment then still
  // continues with the middle slope.
  const bool upperGivenAtOne = xUp == 1;
  // A point on the diagonal is not scaled.
  if (xDown != yDown)
    xDown *= xScale;
  if (xUp != yUp)
    xUp *= xScale;
  // Scaling can change the order of the points. Evaluate and the knee widths rely on xDown <= xUp,
  // and each y moves with its x.
  if (xDown > xUp)
  {
    std::swap(xDown, xUp);
    std::swap(yDown, yUp);
  }
  m_xDown = xDown;
  m_yDown = yDown;
  m_xUp = xUp;
  m_yUp = yUp;
  // The first segment runs from the origin to the lower point. Slope 1 stands in where a segment
  // has no width, here and for the middle one.
  m_downRatio = xDown != 0 ? yDown / xDown : 1;
  m_midRatio = xUp != xDown ? (yUp - yDown) / (xUp - xDown) : 1;
  // The upper point may reach 1 through scaling or swapping as well as by
  // being given there: the last segment then has no width, and takes the
  // middle slope instead of dividing by zero.
  m_upRatio = upperGivenAtOne || xUp == 1 ? m_midRatio : (yAtOne - yUp) / (1 - xUp);
  // Each half-width is at most half the middle segment, so the knees may touch but not overlap.
  // With xDown = 0.2, xUp = 0.6 and knee 0.5, the upper one is min(0.2, 0.2) = 0.2 and the lower
  // one min(0.2, 0.1) = 0.1.
  m_upKnee = std::min((xUp - xDown) / 2, (1 - xUp) * knee);
  m_downKnee = std::min((xUp - xDown) / 2, xDown * knee);
  UpdateKneeCoefficients();
}

void CWaveShapingFunction::UpdateKneeCoefficients()
{
  // Chosen so that each parabola meets both neighbouring segments in value and slope: the slope
  // 2·u·P1 / knee + P2 is the upper ratio at u = knee and the middle ratio at u = -knee.
  m_upKneeP1 = (m_upRatio - m_midRatio) / 4;
  m_upKneeP2 = (m_upRatio + m_midRatio) / 2;
  m_downKneeQ1 = (m_midRatio - m_downRatio) / 4;
  m_downKneeQ2 = (m_midRatio + m_downRatio) / 2;
}

double CWaveShapingFunction::Evaluate(double x) const
{
  // With a knee of 0 the first test catches u >= 0 and the second never
  // sees a negative u, so the parabola never divides by a zero knee.
  const double u = x - m_xUp;
  if (u >= m_upKnee)
    return u * m_upRatio + m_yUp;
  // With the upper point (0.6, 0.4), half-width 0.2 and slopes 0.5 below and 0.25 above, P1 =
  // -0.0625 and P2 = 0.375. Then u = 0.2 gives 0.45 and u = -0.2 gives 0.3, as the two lines do;
  // at the corner itself the curve is rounded to 0.3875.
  if (u >= -m_upKnee)
    return (u * u / m_upKnee + m_upKnee) * m_upKneeP1 + u * m_upKneeP2 + m_yUp;
  const double v = x - m_xDown;
  if (v >= m_downKnee)
    return v * m_midRatio + m_yDown;
  if (v >= -m_downKnee)
    return (v * v / m_downKnee + m_downKnee) * m_downKneeQ1 + v * m_downKneeQ2 + m_yDown;
  return x * m_downRatio;
}

bool CWaveShapingFunction::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return ResponseFields::WriteDoubles(stream, {{"upKnee", m_upKnee},
                                               {"downKnee", m_downKnee},
                                               {"xUp", m_xUp},
                                               {"yUp", m_yUp},
                                               {"upRatio", m_upRatio},
                                               {"midRatio", m_midRatio},
                                               {"xDown", m_xDown},
                                               {"yDown", m_yDown},
                                               {"downRatio", m_downRatio}});
}

bool CWaveShapingFunction::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // An absent value stays as it is, in every kind of read: its default is
  // the current value.
  const bool all = ResponseFields::ReadDoubles(stream, {{"upKnee", &m_upKnee, m_upKnee},
                                                        {"downKnee", &m_downKnee, m_downKnee},
                                                        {"xUp", &m_xUp, m_xUp},
                                                        {"yUp", &m_yUp, m_yUp},
                                                        {"upRatio", &m_upRatio, m_upRatio},
                                                        {"midRatio", &m_midRatio, m_midRatio},
                                                        {"xDown", &m_xDown, m_xDown},
                                                        {"yDown", &m_yDown, m_yDown},
                                                        {"downRatio", &m_downRatio, m_downRatio}});
  // The parabola coefficients are not in the stream. Without this they would still belong to the
  // previous slopes, even after a partial read.
  UpdateKneeCoefficients();
  return all;
}

bool CWaveShapingFunction::operator==(const CWaveShapingFunction& other) const
{
  // The parabola coefficients are left out because they follow from the slopes.
  return m_upKnee == other.m_upKnee && m_downKnee == other.m_downKnee && m_xUp == other.m_xUp &&
         m_yUp == other.m_yUp && m_upRatio == other.m_upRatio && m_midRatio == other.m_midRatio &&
         m_xDown == other.m_xDown && m_yDown == other.m_yDown && m_downRatio == other.m_downRatio;
}

double CAsymWaveShapingFunction::Evaluate(double x) const
{
  // The negative half is mirrored, so its curve is also set up for inputs from 0 to 1: x = -0.5
  // gives minus the negative curve's value at 0.5. Equal curves make the whole function odd.
  return x >= 0 ? m_positiveFunction.Evaluate(x) : -m_negativeFunction.Evaluate(-x);
}

bool CAsymWaveShapingFunction::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  // Separate results, so the second curve is written even when the first fails; reading works the
  // same way.
  const bool positive = stream.WriteObject("positiveFunction", m_positiveFunction);
  const bool negative = stream.WriteObject("negativeFunction", m_negativeFunction);
  return positive && negative;
}

bool CAsymWaveShapingFunction::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool positive = stream.ReadObject("positiveFunction", m_positiveFunction);
  const bool negative = stream.ReadObject("negativeFunction", m_negativeFunction);
  return positive && negative;
}

namespace {
template <class T>
bool RegisterCurve()
{
  // Registering T under itself uses the TInterfaceTraits specialisations above, which must be
  // declared before this use. Both registrations run, whatever the first returns.
  const bool own = Runtime::RegisterStaticObjectFactory<T, T>();
  const bool asFunction = Runtime::RegisterStaticObjectFactory<T, Math::IFunction>();
  return own && asFunction;
}

[[maybe_unused]] const bool s_curveRegistered = RegisterCurve<CWaveShapingFunction>();
[[maybe_unused]] const bool s_asymCurveRegistered = RegisterCurve<CAsymWaveShapingFunction>();
} // namespace

} // namespace Korva::Audio::DSP::Functions
