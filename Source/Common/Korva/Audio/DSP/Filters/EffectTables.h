#pragma once

#include "Korva/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterProcessRecord.h"
#include "Korva/DataModel/Objects/CParamInfo.h"
#include "Korva/DataModel/Objects/CParamValueToText.h"

#include <initializer_list>

namespace Korva::Audio::DSP::Filters {

// The maker every built-in effect names in its product information.
inline constexpr const char kMaker[] = "Vantrel Audio";
inline constexpr const char kCopyright[] = "Copyright (c) Vantrel Audio. All rights reserved.";

// Frequencies: "%.2f" with SI prefixes, 3 significant digits, trailing zeros
// dropped and a space before the unit.
DataModel::Objects::CParamValueToText* NewFrequencyDisplay();
// A plain printf display in "{value}" without SI prefixes.
DataModel::Objects::CParamValueToText* NewDisplay(const char* format);

// A parameter table built from infos; used once per class for its static
// table.
CBaseCoreDSPFilter::CParamInfos* NewParamTable(std::initializer_list<const DataModel::Objects::CParamInfo*> infos);

// The magnitude curves over 20 Hz to 22 kHz every filter effect publishes:
// 0 "Frequency Response (Gain)" (linear, 0.01 to 100), 1 "Frequency Response
// (Gain dB)" and, with the phase, 2 "Frequency Response (Phase)" in turns.
const CBaseCoreDSPFilter::CCurveInfos& GetFrequencyResponseCurveInfos(bool withPhase);

// Clears whatever outputs the block has: a block the effect cannot process
// (missing or too few streams) leaves no stale audio behind.
void ClearBlockOutputs(const FilterProcessRecord& record);

// Double-precision recursive state below 2^-1021 in magnitude becomes 0.
inline double FlushState(double value)
{
  return (value < 0x1p-1021 && value > -0x1p-1021) ? 0.0 : value;
}

} // namespace Korva::Audio::DSP::Filters
