#pragma once

#include "Korva/DataModel/Objects/Params/CParamInfo.h"

namespace Korva::Audio::DSP::Filters {

// The parameter descriptions the dynamics processors share.
DataModel::Objects::CParamInfo MakeDynamicsThresholdInfo(double min, double defaultValue);
// "Attack" and "Release": 0 to 1000 ms on the 1001^position - 1 curve, which
// reaches the end of the range at the last position.
DataModel::Objects::CParamInfo MakeDynamicsTimeInfo(const char* name, double defaultValue);

} // namespace Korva::Audio::DSP::Filters
