#pragma once

#include "Korva/DataModel/Objects/Params/CParamInfo.h"

namespace Korva::Audio::DSP::Filters {

// The parameter descriptions the echo and the multi-tap delay share.
// "Delay", 0 to maxDelay ms, the short delays taking most of the travel.
DataModel::Objects::CParamInfo MakeDelayTimeInfo(double maxDelay);
// "Sync Delay": the note values up to "2x", default "1/4".
DataModel::Objects::CParamInfo MakeSyncDelayInfo();
// An integer (or boolean) "Off;On" switch.
DataModel::Objects::CParamInfo MakeOffOnInfo(const char* name, DataModel::Objects::EParamType type);
// "Gain" from -20 to +20 dB.
DataModel::Objects::CParamInfo MakeDelayGainInfo();
// Marks an info "locked": presets leave its value alone.
void LockParam(DataModel::Objects::CParamInfo& info);

} // namespace Korva::Audio::DSP::Filters
