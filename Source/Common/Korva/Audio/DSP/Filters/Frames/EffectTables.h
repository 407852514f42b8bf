#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/Math/Compositions/CFunctionsComposition.h"

#include <cmath>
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

// The unity shortcut of the gain-like effects: the inputs copied to the
// outputs (outputs past the last input take the last input), or the outputs
// cleared when the block has no inputs.
void PassBlockThrough(const FilterProcessRecord& record);

// Curve 0 the response, curve 1 its decibels: the composition of the
// response and the shared TodB function (which it does not own).
void BindMagnitudeCurves(Containers::TPointersValueVector<const Math::IFunction>& curves,
                         Math::CFunctionsComposition& decibels, Math::IFunction& response);

// The sample loop of a per-sample effect: with a ramp in the block's
// variations, update(ramp) follows it sample by sample; otherwise the loop
// runs with the values as they are.
template <class T, class Transform, class Update>
void RunSampleLoop(CPerSampleIO<T>& io, CParamsRamp& ramp, const FilterProcessRecord& record, Transform&& transform,
                   Update&& update)
{
  if (record.variations != nullptr && ramp.Begin(*record.variations))
  {
    io.ProcessBlock(record.samplesCount, transform, &ramp, update);
    ramp.Stop();
  }
  else
    io.ProcessBlock(record.samplesCount, transform);
}

// Double-precision recursive state below 2^-1021 in magnitude becomes 0;
// one compare of the magnitude, so the sign of a signal mispredicts nothing.
inline double FlushState(double value)
{
  return std::fabs(value) < 0x1p-1021 ? 0.0 : value;
}

// Single-precision results that are not normal numbers (denormals, infinities,
// NaN) become 0.
inline float NormalOrZero(float value)
{
  return std::isnormal(value) ? value : 0.0f;
}

} // namespace Korva::Audio::DSP::Filters
