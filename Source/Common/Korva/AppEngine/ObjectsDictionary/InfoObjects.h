#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

namespace Korva::Runtime {
class IDynamicObjectsDictionary;
} // namespace Korva::Runtime

namespace Korva::AppEngine {
class ISkinModelExposure;

// The descriptions of a parameter and of a curve's or surface's axes as
// objects of their own, so skins bind widgets and scripts to a name, unit,
// range and value text: id + ".info" for a parameter, id + ".x_info" and
// ".y_info" for a curve, and those and ".z_info" for a surface. Each answers
// only the parameter info interface; the description stays the described
// object's, the sub-object is owned by the dictionary.
//
// An identifier the filter (null passes all) leaves out is skipped and counts
// as added. An identifier already present fails (the dictionary reports it)
// and ends the operation: later axes are not added.
bool AddParamInfoObject(const DataModel::IConstCaptureParam& param, const char* id,
                        Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter);
bool AddCurveAxisInfoObjects(const DataModel::IConstCaptureCurve& curve, const char* id,
                             Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter);
bool AddSurfaceAxisInfoObjects(const DataModel::IConstCaptureSurface& surface, const char* id,
                               Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter);
} // namespace Korva::AppEngine
