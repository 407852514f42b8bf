/*
 * Turns the exported objects of a model on another thread into proxies that are added to the
 * target model. ImportThreadedModel first adds an object that stands for the source itself, then
 * passes the source's exported dictionary to ImportThreadedModelObjects. That function names and
 * filters each entry, and ImportObject picks the proxy type by asking the object for one interface
 * after another. Failures are gathered into one result and do not stop the walk.
 */
#include "Korva/AppEngine/SkinModel/ModelImport.h"

#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/Proxies/CEventProviderMTProxy.h"
#include "Korva/DataModel/Proxies/CaptureObjectMTProxies.h"
#include "Korva/DataModel/Objects/Actions/CConstActionMTProxy.h"
#include "Korva/DataModel/Objects/Factories/CNamedObjectsMTProxyFactory.h"
#include "Korva/Runtime/CDynamicObject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Korva/AppEngine/SkinModel/SkinModelListing.h"

namespace Korva::AppEngine {
namespace {
// With prefix "synth" and id "gain" the result is "synth.gain"; with a null or empty prefix it is
// "gain", without a leading dot.
std::string Imported(const char* prefix, const char* id)
{
  if (prefix == nullptr || prefix[0] == '\0')
    return id;
  return std::string(prefix) + "." + id;
}

// What one import of an object needs besides the object.
struct CImport
{
  CSkinModel& target;
  // Refers to the string built for the current entry, so a CImport must not outlive its turn of
  // the import loop.
  const std::string& id;
  // A pointer because it is handed on just as the target returns it. The source's is a reference,
  // since ImportThreadedModel turns a null one away.
  System::IThreadInvoker* targetInvoker;
  System::IThreadInvoker& sourceInvoker;
  const ISkinModelExposure* filter;
};

// The kinds in the order they are asked for: writable before read-only, so
// that a writable object gets a writable proxy.
bool ImportObject(const CImport& import, Runtime::IDynamicObject& object)
{
  // The first interface found decides and returns, so an object gets at most one proxy even if it
  // answers to several kinds. Moving a test up or down changes what such an object becomes in the
  // target.
  CSkinModel& target = import.target;
  const char* id = import.id.c_str();
  const ISkinModelExposure* filter = import.filter;
  System::IThreadInvoker* to = import.targetInvoker;
  System::IThreadInvoker* from = &import.sourceInvoker;
  // The callers cast the answer with static_cast, which checks nothing at run time. The interface
  // id and the type in the cast must therefore name the same interface in each test below.
  const auto face = [&object](const char* interfaceId) { return object.GetInterface(interfaceId); };
  namespace Ids = DataModel::Ids;
  if (auto* surface = static_cast<DataModel::ICaptureSurface*>(face(Ids::kICaptureSurface)))
    return target.AddSurface(id, static_cast<SurfaceForms::Proxy*>(new DataModel::CCaptureSurfaceMTProxy(*surface, to, from)),
                             filter, 1);
  if (auto* surface = static_cast<DataModel::IConstCaptureSurface*>(face(Ids::kIConstCaptureSurface)))
    return target.AddConstSurface(
        id, static_cast<SurfaceForms::ConstProxy*>(new DataModel::CConstCaptureSurfaceMTProxy(*surface, to, from)),
        filter, 1);
  if (auto* curve = static_cast<DataModel::ICaptureCurve*>(face(Ids::kICaptureCurve)))
    return target.AddCurve(id, static_cast<CurveForms::Proxy*>(new DataModel::CCaptureCurveMTProxy(*curve, to, from)),
                           filter, 1);
  if (auto* curve = static_cast<DataModel::IConstCaptureCurve*>(face(Ids::kIConstCaptureCurve)))
    return target.AddConstCurve(
        id, static_cast<CurveForms::ConstProxy*>(new DataModel::CConstCaptureCurveMTProxy(*curve, to, from)), filter,
        1);
  if (auto* property = static_cast<DataModel::ICaptureCustomProperty*>(face(Ids::kICaptureCustomProperty)))
    return target.AddCustomProperty(
        id,
        static_cast<CustomPropertyForms::Proxy*>(new DataModel::CCaptureCustomPropertyMTProxy(*property, to, from)),
        filter, 1);
  if (auto* property = static_cast<DataModel::IConstCaptureCustomProperty*>(face(Ids::kIConstCaptureCustomProperty)))
    return target.AddConstCustomProperty(id,
                                         static_cast<CustomPropertyForms::ConstProxy*>(
                                             new DataModel::CConstCaptureCustomPropertyMTProxy(*property, to, from)),
                                         filter, 1);
  // Actions have no writable form here, so there is a single test. It stands before the parameter
  // and string tests: an object offering both an action and a parameter is imported as the action.
  if (auto* action = static_cast<DataModel::Objects::IConstAction*>(face(Ids::kIConstAction)))
    return target.AddAction(
        id, static_cast<DataModel::Objects::IConstActionProxy*>(new DataModel::Objects::CConstActionMTProxy(*action, to, *from)),
        filter, 1);
  if (auto* param = static_cast<DataModel::ICaptureParam*>(face(Ids::kICaptureParam)))
    return target.AddParam(id, static_cast<ParamForms::Proxy*>(new DataModel::CCaptureParamMTProxy(*param, to, from)),
                           filter, 1);
  if (auto* param = static_cast<DataModel::IConstCaptureParam*>(face(Ids::kIConstCaptureParam)))
    return target.AddConstParam(
        id, static_cast<ParamForms::ConstProxy*>(new DataModel::CConstCaptureParamMTProxy(*param, to, from)), filter,
        1);
  if (auto* string = static_cast<DataModel::ICaptureString*>(face(Ids::kICaptureString)))
    return target.AddString(id, static_cast<StringForms::Proxy*>(new DataModel::CCaptureStringMTProxy(*string, to, from)),
                            filter, 1);
  if (auto* string = static_cast<DataModel::IConstCaptureString*>(face(Ids::kIConstCaptureString)))
    return target.AddConstString(
        id, static_cast<StringForms::ConstProxy*>(new DataModel::CConstCaptureStringMTProxy(*string, to, from)),
        filter, 1);
  // Asked last, so an object of a kind above that also provides events is imported as that kind
  // and not as a bare event.
  if (auto* event = static_cast<Core::IEventProvider*>(face(Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId())))
    return target.AddEventProvider(id, new DataModel::CEventProviderMTProxy(*event, to, *from), filter, 1);
  // Collections, groups and infos are not imported.
  return true;
}


// The object through which later code reaches the source model: proxies on
// demand, and the model itself (never deleted through it).
Runtime::CDynamicObject* MakeModelObject(CSkinModel& source, System::IThreadInvoker& sourceInvoker)
{
  auto* object = new Runtime::CDynamicObject();
  using CFactoryHolder = Core::TOwnership<Runtime::INamedObjectsFactory>;
  // The factory is made for this object alone, hence Owned. It is given the source's whole
  // dictionary, not just the exported objects that are imported as proxies.
  object->AddInterface(
      new CFactoryHolder(new DataModel::Objects::CNamedObjectsMTProxyFactory(source.GetObjects(), sourceInvoker),
                         CFactoryHolder::Owned),
      Runtime::INamedObjectsFactory::GetInterfaceId());
  using CModelHolder = Core::TOwnership<ISkinModel>;
  // Ids is not the DataModel::Ids alias used in ImportObject; that alias is local to that
  // function.
  object->AddInterface(new CModelHolder(&source, CModelHolder::Borrowed), Ids::kISkinModel);
  return object;
}
} // namespace

bool ImportThreadedModelObjects(CSkinModel& target, const char* prefix, System::IThreadInvoker& sourceInvoker,
                                const Runtime::IConstDynamicObjectsDictionary& objects,
                                const ISkinModelExposure* filter)
{
  // Stays true for an empty dictionary, for entries the filter hides and for objects of a kind
  // that is not imported; a refused add is what makes it false.
  bool result = true;
  // The entries are a copy of names and plain pointers. The copy does not keep the objects alive,
  // so they must stay in place until the loop ends.
  for (const auto& [id, object] : EntriesOf(objects))
  {
    const std::string imported = Imported(prefix, id.c_str());
    // The filter sees the prefixed name: for "gain" of the model "synth" it is asked about
    // "synth.gain".
    if (filter != nullptr && !filter->IsExposed(imported.c_str()))
      continue;
    const CImport import{target, imported, target.GetThreadInvoker(), sourceInvoker, filter};
    // The import stands left of && so that it runs even when result is already false. The other
    // way round, the first failure would skip all later objects.
    result = ImportObject(import, *object) && result;
  }
  return result;
}

bool ImportThreadedModel(CSkinModel& target, CSkinModel& source, const ISkinModelExposure* filter)
{
  System::IThreadInvoker* sourceInvoker = source.GetThreadInvoker();
  // Checked before anything is added, so a refused source leaves the target unchanged.
  if (sourceInvoker == nullptr)
    return false;
  const char* name = source.GetName();
  bool result = true;
  // Hiding the name drops only the model object. With "synth" hidden and "synth.gain" exposed, the
  // proxy for "synth.gain" is still made.
  if (name[0] != '\0' && (filter == nullptr || filter->IsExposed(name)))
    result = target.GetObjects().AddObject(name, MakeModelObject(source, *sourceInvoker), /*owned=*/true);
  // The objects are imported before result is looked at, so a name already taken in the target
  // costs the model object but not the proxies.
  return ImportThreadedModelObjects(target, name, *sourceInvoker, source.GetExportedObjects(), filter) && result;
}

} // namespace Korva::AppEngine
