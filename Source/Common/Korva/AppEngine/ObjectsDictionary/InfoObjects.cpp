/*
 * Wraps parameter descriptions as dictionary objects under identifiers derived from the described
 * object's own. The three public functions only choose suffixes and descriptions; AddInfoObject
 * does the filtering, wrapping and adding for each. The descriptions are borrowed, so the
 * described object must outlive the entries made from it.
 */
#include "Korva/AppEngine/ObjectsDictionary/InfoObjects.h"

#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/Runtime/IConstDynamicObjectsDictionary.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::IConstParamInfo;

bool AddInfoObject(const IConstParamInfo& info, const char* id, const char* suffix,
                   Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter)
{
  // The filter is asked about the full name, not the base one: "cutoff" with ".info" is checked
  // and added as "cutoff.info".
  const std::string subId = std::string(id != nullptr ? id : "") + suffix;
  // Answering true for a filtered name lets the axis loop go on to the next axis instead of
  // stopping.
  if (filter != nullptr && !filter->IsExposed(subId.c_str()))
    return true;
  auto* object = new Runtime::CDynamicObject();
  using CHolder = Core::TOwnership<IConstParamInfo>;
  // Borrowed keeps the holder from deleting the description, which is part of the described
  // object. The cast only satisfies the holder's type; the object is published under the const
  // interface id.
  object->AddInterface(new CHolder(const_cast<IConstParamInfo*>(&info), CHolder::Borrowed),
                       DataModel::Ids::kIConstParamInfo);
  return dictionary.AddObject(subId.c_str(), object, /*owned=*/true);
}

using CAxes = std::initializer_list<std::pair<const char*, const IConstParamInfo*>>;

bool AddAxisInfoObjects(CAxes axes, const char* id, Runtime::IDynamicObjectsDictionary& dictionary,
                        const ISkinModelExposure* filter)
{
  // Axes are added in list order, and those added before a failure stay in the dictionary: if
  // ".y_info" is taken, ".x_info" remains and ".z_info" is not tried.
  for (const auto& [suffix, info] : axes)
    if (!AddInfoObject(*info, id, suffix, dictionary, filter))
      return false;
  return true;
}
} // namespace

bool AddParamInfoObject(const DataModel::IConstCaptureParam& param, const char* id,
                        Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter)
{
  return AddInfoObject(param.GetInfo(), id, ".info", dictionary, filter);
}

bool AddCurveAxisInfoObjects(const DataModel::IConstCaptureCurve& curve, const char* id,
                             Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter)
{
  const auto& info = curve.GetInfo();
  return AddAxisInfoObjects({{".x_info", &info.GetXInfo()}, {".y_info", &info.GetYInfo()}}, id, dictionary, filter);
}

bool AddSurfaceAxisInfoObjects(const DataModel::IConstCaptureSurface& surface, const char* id,
                               Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter)
{
  const auto& info = surface.GetInfo();
  return AddAxisInfoObjects(
      {{".x_info", &info.GetXInfo()}, {".y_info", &info.GetYInfo()}, {".z_info", &info.GetZInfo()}}, id, dictionary,
      filter);
}
} // namespace Korva::AppEngine
