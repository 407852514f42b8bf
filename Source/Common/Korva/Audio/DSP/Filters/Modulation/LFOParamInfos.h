#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

namespace Korva::Audio::DSP::Filters {

// The parameter descriptions of the modulation block the LFO effects share.
// "Rate", 0 to maxRate Hz with the lower rates taking most of the travel.
DataModel::Objects::CParamInfo MakeLFORateInfo(double maxRate, double defaultRate);
// "Sync Rate", the note values, default "1/4".
DataModel::Objects::CParamInfo MakeLFOSyncRateInfo();
// A note-value choice whose travel runs from "4x" at its start to "1/64T"
// at its end (the fastest note at the top), as the first group's effects
// offer it.
DataModel::Objects::CParamInfo MakeFastTopSyncRateInfo(const char* name, int defaultValue);
// "Sync", Off or On.
DataModel::Objects::CParamInfo MakeLFOSyncInfo();
// "Spread", "Dephase" and the other percentages of 0 to 100.
DataModel::Objects::CParamInfo MakePercentInfo(const char* name, double defaultValue);
// A percentage over another range ("Depth" -100 to 100, "Doppler" to 200).
DataModel::Objects::CParamInfo MakePercentInfo(const char* name, double min, double max, double defaultValue);
// The private output "LFO": where the modulation stands, 0 to 100 %.
DataModel::Objects::CParamInfo MakeLFOOutputInfo();
// Appends "LFO" to an effect's private outputs.
void AddLFOOutput(CBaseCoreDSPFilter::CParamInfos& privateOutputs);
// A gain in dB from -20 to +20 shown with its sign.
DataModel::Objects::CParamInfo MakeSignedGainInfo(const char* name);

} // namespace Korva::Audio::DSP::Filters
