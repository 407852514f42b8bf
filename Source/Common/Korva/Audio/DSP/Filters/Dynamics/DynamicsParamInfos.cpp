/*
 * Builds the threshold and time descriptions for the compressor, ducker and gate, so that their
 * units, text format and upper limits agree while each caller picks its own defaults.
 */
#include "Korva/Audio/DSP/Filters/Dynamics/DynamicsParamInfos.h"

#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kReal;

// The upper end is fixed at 0 dB; callers choose just the lower end and the default.
CParamInfo MakeDynamicsThresholdInfo(double min, double defaultValue)
{
  return CParamInfo(kReal, "Threshold", "dB", "", new CParamValueToText("%.1f", false, "{value}"), min, 0.0,
                    defaultValue);
}

CParamInfo MakeDynamicsTimeInfo(const char* name, double defaultValue)
{
  // The mapper takes a curve and its inverse, which must stay a matching pair for position and
  // value to convert both ways. Halfway along, the curve gives 1001^0.5 - 1, about 30.6 ms,
  // leaving fine control over short times.
  return CParamInfo(kReal, name, "ms", "", new CParamValueToText("%.1f", false, "{value}"), 0.0, 1000.0,
                    defaultValue,
                    new DataModel::Objects::CFunctionPositionMapper(kReal, Math::FunctionsLibrary::NormExp3Instance().Clone(),
                                                                    Math::FunctionsLibrary::NormLog3Instance().Clone(), 0.0, 1000.0));
}

} // namespace Korva::Audio::DSP::Filters
