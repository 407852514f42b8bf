#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

#include <string>

namespace Korva::AppEngine::HostingActions {

using CHostedParams = Containers::IConstVector<Audio::Plugin::IAudioProcessor::CParam>;

// The parameters of the plug-in that the cell's value holds, or null (no
// property, no plug-in value, no plug-in).
const CHostedParams* HostedParamsOf(const DataModel::IConstCaptureCustomProperty* property);

// A parameter index from a parameter's value: rounded to the nearest
// integer, halves away from zero.
int ParamIndexOf(const DataModel::IConstCaptureParam& indexParam);

// The info of parameter index, or null when the index is outside params.
const DataModel::Objects::IConstParamInfo* HostedInfoAt(const CHostedParams* params, int index);

// The "unit" metadata string of the info, else its unit.
std::string DynamicUnitOf(const DataModel::Objects::IConstParamInfo& info);

} // namespace Korva::AppEngine::HostingActions
