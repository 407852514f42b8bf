#pragma once

#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/Math/Functions/IFunction.h"

namespace Korva::DataModel::Objects {
// How parameter links and connections carry a value from one parameter to
// another: through the response function f, either on values (reverse then
// mirrors inside the destination's range) or, normalized, on positions
// (reverse mirrors the position). Nothing is clamped: the destination clips.
struct SParamLinkMapping
{
  const Math::IFunction* response = nullptr;
  bool normalized = false;
  bool reverse = false;

  double Map(double x, const IConstParamInfo& sourceInfo, const IConstParamInfo& destinationInfo) const;
};

// The identity (response kind linear), shared.
const Math::IFunction& GetLinearResponse();
} // namespace Korva::DataModel::Objects
