#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"

namespace PluginsFilters {

// The model-facing declarations of the product core: its 217 input
// parameters, 67 input custom properties and the level-meter outputs.
// Entries are never reordered: hosts, presets and states address them by
// index.
namespace TrellionDeclarations {

using Korva::Audio::DSP::CBaseCoreDSPFilter;

// Built once per process; instances copy it and change only their copy.
const CBaseCoreDSPFilter::CParamInfos& GetInputParamsTable();
// "locked" on the gains and meters switch, and on "Spillover" (default on),
// "persistent" off on the Display switches.
void AttachInputParamsMetadata(CBaseCoreDSPFilter::CParamInfos& params);
void DeclareCustomProperties(CBaseCoreDSPFilter::CCustomPropertyInfos& properties);
// "In Level %d", "In Hold %d" per input, "Out Level %d", "Out Hold %d" per
// output, and one unnamed entry.
void DeclareMeterOutputs(CBaseCoreDSPFilter::CParamInfos& outputs, int inputsCount, int outputsCount);

} // namespace TrellionDeclarations
} // namespace PluginsFilters
