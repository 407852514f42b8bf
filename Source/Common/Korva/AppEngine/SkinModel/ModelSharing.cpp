/*
 * Adds one model's objects to another's dictionary as entries that are not owned, and takes them
 * out again. Both sharing functions go through Share and differ in the dictionary they walk and
 * the test they apply. RemoveSharedObjects builds the same names anew, so the source must keep its
 * name and its objects until then.
 */
#include "Korva/AppEngine/SkinModel/ModelSharing.h"

#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Containers/IConstValueIterator.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Korva/AppEngine/SkinModel/SkinModelListing.h"

namespace Korva::AppEngine {
namespace {
std::string Imported(const char* prefix, const char* id)
{
  if (prefix == nullptr || prefix[0] == '\0')
    return id;
  return std::string(prefix) + "." + id;
}

bool Passes(const ISkinModelExposure* filter, const std::string& id)
{
  return filter == nullptr || filter->IsExposed(id.c_str());
}


template <class Admit>
bool Share(CSkinModel& target, const Runtime::IConstDynamicObjectsDictionary& objects, const char* prefix,
           Admit admit)
{
  bool result = true;
  for (const auto& [id, object] : EntriesOf(objects))
  {
    const std::string imported = Imported(prefix, id.c_str());
    // AddObject stands left of && so that an earlier failure does not skip it; a name the test
    // rejects leaves the result alone.
    if (admit(imported))
      result = target.GetObjects().AddObject(imported.c_str(), object, /*owned=*/false) && result;
  }
  return result;
}
} // namespace

bool ShareExposedObjects(CSkinModel& target, CSkinModel& source, const ISkinModelExposure* filter)
{
  return Share(target, source.GetExportedObjects(), source.GetName(),
               [filter](const std::string& id) { return Passes(filter, id); });
}

bool ShareModelObjects(CSkinModel& target, CSkinModel& source, const ISkinModelExposure* include,
                       const ISkinModelExposure* exclude)
{
  // A null exclude bars nothing, so it cannot go through Passes, where null lets everything
  // through.
  return Share(target, source.GetObjects(), source.GetName(), [include, exclude](const std::string& id) {
    return Passes(include, id) && (exclude == nullptr || !exclude->IsExposed(id.c_str()));
  });
}

void RemoveSharedObjects(CSkinModel& target, CSkinModel& source)
{
  for (const auto& [id, object] : EntriesOf(source.GetObjects()))
  {
    const std::string imported = Imported(source.GetName(), id.c_str());
    // If the target had its own "synth.gain", the add failed and the pointers differ here, so that
    // entry stays.
    if (target.GetObjects().GetObject(imported.c_str()) == object)
      target.RemoveObject(imported.c_str());
  }
}

} // namespace Korva::AppEngine
