#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

#include <vector>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
class IAppModelConnect;
} // namespace Korva::AppEngine

namespace Korva::AppEngine::ModelActions {
class CPCADataPropertyValue;

// What the pad actions "PCProject" and "PCSynthesize" share: their parameter
// list and the PCA value behind their property.
namespace PCAPadParams {
// One slot per ';'-separated id of ids, in order, looked up as writable
// parameters (kind "parameter"); null for an id that did not resolve.
std::vector<DataModel::ICaptureParam*> Connect(IAppModelConnect& model, const Core::CCharString& ids,
                                               Core::IMessageLog* log);

// The PCA value the property holds, or null (no property, another value).
const CPCADataPropertyValue* GetValue(const DataModel::IConstCaptureCustomProperty* property);

// The parameter's value as its normalised position.
double Position(const DataModel::IConstCaptureParam& param);
// Whether the parameter's metadata holds a "locked" item that is not 0.
bool IsLocked(const DataModel::IConstCaptureParam& param);
} // namespace PCAPadParams
} // namespace Korva::AppEngine::ModelActions
