/*
 * Maps a value through the response function, either directly or by way of normalized positions,
 * and applies reverse to the function's result, not to its input.
 */
#include "Korva/DataModel/Objects/Links/ParamLinkMapping.h"

#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

namespace Korva::DataModel::Objects {

double SParamLinkMapping::Map(double x, const IConstParamInfo& sourceInfo,
                              const IConstParamInfo& destinationInfo) const
{
  const Math::IFunction& f = response != nullptr ? *response : GetLinearResponse();
  if (normalized)
  {
    double y = f.Evaluate(sourceInfo.GetPositionMapper()->ValueToPosition(x));
    if (reverse)
      y = 1.0 - y;
    return destinationInfo.GetPositionMapper()->PositionToValue(y);
  }
  double y = f.Evaluate(x);
  // Mirrors about the middle of the destination's range: with 10 to 50, y = 20 gives (50 - 20) +
  // 10 = 40. A y outside the range stays outside.
  if (reverse)
    y = (destinationInfo.GetMax() - y) + destinationInfo.GetMin();
  return y;
}

const Math::IFunction& GetLinearResponse()
{
  const Math::IFunction* positionToValue = nullptr;
  const Math::IFunction* valueToPosition = nullptr;
  GetResponseFunctions(kResponseLinear, positionToValue, valueToPosition);
  return *positionToValue;
}

} // namespace Korva::DataModel::Objects
