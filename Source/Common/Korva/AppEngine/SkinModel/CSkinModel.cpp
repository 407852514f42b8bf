/*
 * Fills the dictionaries of a skin model with capture objects and drives those objects through
 * activation, saving, restoring and teardown. An add goes through Enter, which hands the dynamic
 * object to the dictionary and an owned object to the owned list; sub-entries follow, and then the
 * object may join the lists that SetEnabled and DisconnectAll walk. MakePersistent puts an entry
 * under watch, so that a change of its value runs the state and undo commands. Saving and loading
 * pass through a separate CModelState, and loading pauses an active model around the restore.
 * Teardown disconnects first, then empties the dictionaries, then deletes what the model owns.
 */
#include "Korva/AppEngine/SkinModel/CSkinModel.h"

#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/ModelState/MetadataChangeHooks.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/AppEngine/ObjectsDictionary/InfoObjects.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Containers/IIterator.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

namespace Korva::AppEngine {
namespace {
// SerializeTo writes under this key and DeSerializeFrom looks for it. With another key, a stream
// saved before would seem to hold no state, and a load that is not incremental would reset the
// model to its defaults.
constexpr char kStateName[] = "state";
// Context name for the persistency policy. WatchPersistentObject asks the policy once with null
// and once with this, so an object can be saved without being undoable.
constexpr char kUndoContext[] = "Undo";

// Parameters, curves and surfaces publish their descriptions first; the
// other kinds have no info entries.
bool AddInfoObjects(const DataModel::IConstCaptureParam& param, const char* id,
                    Runtime::IDynamicObjectsDictionary& objects, const ISkinModelExposure* filter)
{
  // Overload resolution picks among these functions by the static type AddValueKind works on; a
  // writable parameter arrives here through its const interface.
  return AddParamInfoObject(param, id, objects, filter);
}
bool AddInfoObjects(const DataModel::IConstCaptureCurve& curve, const char* id,
                    Runtime::IDynamicObjectsDictionary& objects, const ISkinModelExposure* filter)
{
  return AddCurveAxisInfoObjects(curve, id, objects, filter);
}
bool AddInfoObjects(const DataModel::IConstCaptureSurface& surface, const char* id,
                    Runtime::IDynamicObjectsDictionary& objects, const ISkinModelExposure* filter)
{
  return AddSurfaceAxisInfoObjects(surface, id, objects, filter);
}
bool AddInfoObjects(const DataModel::IConstCaptureString&, const char*, Runtime::IDynamicObjectsDictionary&,
                    const ISkinModelExposure*)
{
  // Having nothing to publish has to count as success: false would make AddValueKind stop before
  // the sub-objects and the value_changed entry.
  return true;
}
bool AddInfoObjects(const DataModel::IConstCaptureCustomProperty&, const char*, Runtime::IDynamicObjectsDictionary&,
                    const ISkinModelExposure*)
{
  return true;
}

const Containers::IConstNamedAttributes* ContextOf(const void* context)
{
  // The cast from an untyped pointer is unchecked, so a stream's context must have been stored as
  // exactly this interface. Null stays null.
  return static_cast<const Containers::IConstNamedAttributes*>(context);
}

template <class I>
I* FaceOf(Runtime::IDynamicObject& object, const char* interfaceId)
{
  return static_cast<I*>(object.GetInterface(interfaceId));
}

// ".ResetValue" of a group: every member back to its default.
class CGroupResetCommand : public Core::ICommand
{
public:
  // Keeps a reference only, so the group has to outlive the command.
  explicit CGroupResetCommand(DataModel::IObjectsGroup& group) : m_group(group) {}
  void Execute() override { m_group.ResetToDefault(); }

private:
  DataModel::IObjectsGroup& m_group;
};

// Reads the nested "state" and remembers whether the stream held one, so
// that an absent state (a reset) and a corrupt one (nothing applied) differ.
class CStateRead : public virtual Serialization::IDeSerialize
{
public:
  // Also reference only; the state belongs to DeSerializeFrom of the model, which uses this reader
  // as a local.
  explicit CStateRead(CModelState& state) : m_state(state) {}
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    // Set before the read, so that a state that fails half-way still counts as found.
    found = true;
    return m_state.DeSerializeFrom(stream);
  }
  // Still false after ReadObject when the stream never called this reader, which the model takes
  // as a stream without a state.
  bool found = false;

private:
  CModelState& m_state;
};
} // namespace

// Only m_objects is given the log; the persistent and exported dictionaries are
// default-constructed. The model starts inactive, so a pausable added before the first activation
// is paused on arrival.
CSkinModel::CSkinModel(System::ITimerProvider* timers, System::IThreadInvoker* invoker,
                       DataModel::Objects::ICustomPropertyInitFactory* initFactory, Core::IMessageLog* log)
    : m_timers(timers), m_invoker(invoker), m_objects(log),
      m_builder(&DataModel::CDataModelPersistencyPolicy::GetInstance(), initFactory, invoker)
{}

CSkinModel::~CSkinModel()
{
  // Clear runs DisconnectAll once more, but by then the model is inactive and the handler,
  // pausable and proxy lists have been emptied.
  DisconnectAll();
  Clear();
}

DataModel::Objects::ICustomPropertyInitFactory* CSkinModel::GetCustomPropertyInitFactory() const
{
  // The builder is the one place the factory is kept; the model has no field of its own that could
  // differ from it.
  return m_builder.GetCustomPropertyInitFactory();
}

DataModel::Objects::ICustomPropertyInitFactory*
CSkinModel::SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory)
{
  // Read before the builder is replaced, since the replacement drops the old factory. The caller
  // can pass the result back later to restore it.
  DataModel::Objects::ICustomPropertyInitFactory* previous = m_builder.GetCustomPropertyInitFactory();
  // The builder is rebuilt whole with the same policy and invoker. Dynamic objects already in the
  // dictionaries are not made again.
  m_builder = DataModel::CDynamicObjectBuilder(m_builder.GetPersistencyPolicy(), factory, m_invoker);
  return previous;
}

bool CSkinModel::Hides(const ISkinModelExposure* filter, const std::string& id)
{
  // A null filter hides nothing, so the callers need no null test of their own.
  return filter != nullptr && !filter->IsExposed(id.c_str());
}

template <class T>
void CSkinModel::Own(T* object, int own)
{
  // Any value other than 1 leaves the object with the caller. The adapter lets objects of
  // unrelated types share one list of IDestroy.
  if (own == 1)
    AddOwnedObject(new CoreUtilities::TDestroyAdapter<T>(object));
}

template <class T>
bool CSkinModel::Enter(const char* id, Runtime::CDynamicObject* dynamicObject, T* object, int own, bool* entered)
{
  *entered = false;
  // Stays true for a null dynamicObject, which stands for an id the filter hides: the add succeeds
  // while *entered stays false. Callers that register the object must therefore look at entered or
  // ask the filter again.
  bool result = true;
  if (dynamicObject != nullptr)
  {
    // A refused newcomer is destroyed by the dictionary.
    result = m_objects.AddObject(id, dynamicObject, true);
    *entered = result;
  }
  // Runs after a refusal and for a hidden object too. The dictionary holds only the wrapper, so
  // the object itself needs this separate owner.
  Own(object, own);
  return result;
}

bool CSkinModel::AddValueChanged(const char* id, Core::IValueChangedEventProvider& value,
                                 const ISkinModelExposure* filter)
{
  // For id "gain" the entry is "gain.value_changed", and that is the name the filter is asked
  // about.
  const std::string subId = std::string(id) + ".value_changed";
  if (Hides(filter, subId))
    return true;
  // Passes own 0 because the event is part of the value; an owning entry would delete a member of
  // another object.
  return AddEventProvider(subId.c_str(), &value.GetValueChangedEvent(), nullptr, 0);
}

template <class T, class Create, class OnInfoAdded>
bool CSkinModel::AddValueKind(const char* id, T* object, Create create, const ISkinModelExposure* filter, int own,
                              OnInfoAdded onInfoAdded)
{
  // Nothing has been entered or taken over when this test fails, so the object is still the
  // caller's.
  if (id == nullptr || object == nullptr)
    return false;
  bool entered = false;
  // create runs only when the filter shows id; for a hidden one no wrapper is built, yet the info
  // entries and sub-objects below are still tried under their own names.
  if (!Enter(id, Hides(filter, id) ? nullptr : create(*object), object, own, &entered))
    return false;
  // A failure leaves the main entry where it is; there is no rollback. onInfoAdded is not reached,
  // so a timer proxy that fails here is not put on the update list.
  if (!AddInfoObjects(*object, id, m_objects, filter))
    return false;
  // The callback gets entered rather than plain success, since a hidden object comes this far as
  // well.
  onInfoAdded(entered);
  // Every sub-object is tried, even after one failed.
  const bool subObjects = AddSubObjects(id, *object, filter);
  // T may be a const interface while the event is reached through a non-const one. Going to the
  // const base first lets the same expression serve both forms; the object behind it must not
  // itself be defined const.
  auto& value =
      const_cast<Core::IValueChangedEventProvider&>(static_cast<const Core::IValueChangedEventProvider&>(*object));
  // Evaluated into a variable of its own, so that a failed sub-object cannot short-circuit this
  // entry away.
  const bool valueChanged = AddValueChanged(id, value, filter);
  return subObjects && valueChanged;
}

template <class T>
bool CSkinModel::AddPlain(const char* id, T* object, const ISkinModelExposure* filter, int own)
{
  // Wrap is chosen by the type of o, so a const interface gets the read-only wrapper and a
  // writable one the writable wrapper. The callback is empty because a plain object joins no list.
  return AddValueKind(
      id, object, [this](auto& o) { return this->Wrap(o); }, filter, own, [](bool) {});
}

template <class T>
bool CSkinModel::AddTimerProxy(const char* id, T* object, DataModel::IProxyValueUpdate* update,
                               Core::IRefreshTime* refresh, const ISkinModelExposure* filter, int own)
{
  // update and refresh are the same proxy as object, passed three times under different
  // interfaces, because T is only the plain one.
  const auto create = [this, refresh](auto& o) {
    Runtime::CDynamicObject* dynamicObject = this->Wrap(o);
    using CHolder = Core::TOwnership<Core::IRefreshTime>;
    // Borrowed, because the proxy already has an owner, the owned list or the caller; the holder
    // must not delete it along with the entry.
    dynamicObject->AddInterface(new CHolder(refresh, CHolder::Borrowed), Ids::kIRefreshTime);
    return dynamicObject;
  };
  // The proxy's updates do not wait for its other sub-objects.
  return AddValueKind(id, object, create, filter, own, [this, update](bool entered) {
    // A hidden timer proxy is left out, so activating the model does not update it.
    if (entered)
      m_proxies.push_back(update);
  });
}

bool CSkinModel::RegisterWrapper(bool added, const char* id, Core::IDisconnect* wrapper,
                                 const ISkinModelExposure* filter)
{
  // The filter is asked again because added is also true for a hidden object. Without this test
  // the model would disconnect wrappers it does not show.
  if (added && wrapper != nullptr && !Hides(filter, id))
    m_disconnectHandlers.push_back(wrapper);
  // Handed through unchanged, so that an overload can wrap its add in this call and return the
  // result.
  return added;
}

bool CSkinModel::RegisterProxy(bool added, const char* id, DataModel::IProxyValueUpdate* proxy,
                               const ISkinModelExposure* filter)
{
  // The same test as for wrappers, but the object joins the list that SetEnabled refreshes and
  // SetProxiesUpdateEnabled switches.
  if (added && proxy != nullptr && !Hides(filter, id))
    m_proxies.push_back(proxy);
  return added;
}

// The builder is passed false at the place where AddEventProvider passes own == 1: ownership of
// capture objects goes through Own instead.
#define KORVA_SKIN_MODEL_WRAP(Type, Operation)                                                                         \
  Runtime::CDynamicObject* CSkinModel::Wrap(Type& object) const                                                        \
  {                                                                                                                    \
    return m_builder.Operation(object, false);                                                                         \
  }
// One Wrap for each plain interface. A new capture kind needs its lines here and also overloads of
// AddInfoObjects and AddSubObjects, because AddValueKind calls all three by type.
KORVA_SKIN_MODEL_WRAP(const DataModel::IConstCaptureParam, CreateForConstParam)
KORVA_SKIN_MODEL_WRAP(DataModel::ICaptureParam, CreateForParam)
KORVA_SKIN_MODEL_WRAP(const DataModel::IConstCaptureString, CreateForConstString)
KORVA_SKIN_MODEL_WRAP(DataModel::ICaptureString, CreateForString)
KORVA_SKIN_MODEL_WRAP(const DataModel::IConstCaptureCurve, CreateForConstCurve)
KORVA_SKIN_MODEL_WRAP(DataModel::ICaptureCurve, CreateForCurve)
KORVA_SKIN_MODEL_WRAP(const DataModel::IConstCaptureSurface, CreateForConstSurface)
KORVA_SKIN_MODEL_WRAP(DataModel::ICaptureSurface, CreateForSurface)
KORVA_SKIN_MODEL_WRAP(const DataModel::IConstCaptureCustomProperty, CreateForConstCustomProperty)
KORVA_SKIN_MODEL_WRAP(DataModel::ICaptureCustomProperty, CreateForCustomProperty)
#undef KORVA_SKIN_MODEL_WRAP

// Each kind's overloads: Plain is the plain pointer type the other forms are
// entered as.
#define KORVA_SKIN_MODEL_PLAIN(Operation, Plain)                                                                       \
  bool CSkinModel::Operation(const char* id, Plain* object, const ISkinModelExposure* filter, int own)                 \
  {                                                                                                                    \
    return AddPlain(id, object, filter, own);                                                                          \
  }
#define KORVA_SKIN_MODEL_WRAPPER(Operation, Plain, Form)                                                               \
  bool CSkinModel::Operation(const char* id, Form* object, const ISkinModelExposure* filter, int own)                  \
  {                                                                                                                    \
    return RegisterWrapper(AddPlain(id, static_cast<Plain*>(object), filter, own), id, object, filter);                \
  }
#define KORVA_SKIN_MODEL_PROXY(Operation, Plain, Form)                                                                 \
  bool CSkinModel::Operation(const char* id, Form* object, const ISkinModelExposure* filter, int own)                  \
  {                                                                                                                    \
    return RegisterProxy(AddPlain(id, static_cast<Plain*>(object), filter, own), id, object, filter);                  \
  }
#define KORVA_SKIN_MODEL_TIMER_PROXY(Operation, Plain, Form)                                                           \
  bool CSkinModel::Operation(const char* id, Form* object, const ISkinModelExposure* filter, int own)                  \
  {                                                                                                                    \
    return AddTimerProxy(id, static_cast<Plain*>(object), object, object, filter, own);                                \
  }

bool CSkinModel::AddParam(const char* id, DataModel::Objects::CCaptureParam* param, const ISkinModelExposure* filter,
                          int own)
{
  // Follows the steps of AddValueKind, but with AddWritableDescriptionObjects in place of
  // AddSubObjects, which is why it cannot go through the template.
  if (id == nullptr || param == nullptr)
    return false;
  bool entered = false;
  if (!Enter(id, Hides(filter, id) ? nullptr : m_builder.CreateForParam(*param, false), param, own, &entered))
    return false;
  if (!AddInfoObjects(*param, id, m_objects, filter))
    return false;
  const bool subObjects = AddWritableDescriptionObjects(id, *param, filter);
  // Computed before the results are combined, so the event entry is tried even when a description
  // object failed.
  const bool valueChanged = AddValueChanged(id, *param, filter);
  return subObjects && valueChanged;
}

// In the macros the cast to Plain fixes the template type to a plain interface, whatever form came
// in. Writable curves and surfaces have no wrapper form here, and custom properties have none at
// all.
KORVA_SKIN_MODEL_PLAIN(AddParam, DataModel::ICaptureParam)
KORVA_SKIN_MODEL_WRAPPER(AddParam, DataModel::ICaptureParam, ParamForms::Wrapper)
KORVA_SKIN_MODEL_PROXY(AddParam, DataModel::ICaptureParam, ParamForms::Proxy)
KORVA_SKIN_MODEL_TIMER_PROXY(AddParam, DataModel::ICaptureParam, ParamForms::TimerProxy)
KORVA_SKIN_MODEL_PLAIN(AddConstParam, const DataModel::IConstCaptureParam)
KORVA_SKIN_MODEL_WRAPPER(AddConstParam, const DataModel::IConstCaptureParam, ParamForms::ConstWrapper)
KORVA_SKIN_MODEL_PROXY(AddConstParam, const DataModel::IConstCaptureParam, ParamForms::ConstProxy)
KORVA_SKIN_MODEL_TIMER_PROXY(AddConstParam, const DataModel::IConstCaptureParam, ParamForms::ConstTimerProxy)
KORVA_SKIN_MODEL_PLAIN(AddCurve, DataModel::ICaptureCurve)
KORVA_SKIN_MODEL_PROXY(AddCurve, DataModel::ICaptureCurve, CurveForms::Proxy)
KORVA_SKIN_MODEL_TIMER_PROXY(AddCurve, DataModel::ICaptureCurve, CurveForms::TimerProxy)
KORVA_SKIN_MODEL_PLAIN(AddConstCurve, const DataModel::IConstCaptureCurve)
KORVA_SKIN_MODEL_WRAPPER(AddConstCurve, const DataModel::IConstCaptureCurve, CurveForms::ConstWrapper)
KORVA_SKIN_MODEL_PROXY(AddConstCurve, const DataModel::IConstCaptureCurve, CurveForms::ConstProxy)
KORVA_SKIN_MODEL_TIMER_PROXY(AddConstCurve, const DataModel::IConstCaptureCurve, CurveForms::ConstTimerProxy)
KORVA_SKIN_MODEL_PLAIN(AddString, DataModel::ICaptureString)
KORVA_SKIN_MODEL_WRAPPER(AddString, DataModel::ICaptureString, StringForms::Wrapper)
KORVA_SKIN_MODEL_PROXY(AddString, DataModel::ICaptureString, StringForms::Proxy)
KORVA_SKIN_MODEL_TIMER_PROXY(AddString, DataModel::ICaptureString, StringForms::TimerProxy)
KORVA_SKIN_MODEL_PLAIN(AddConstString, const DataModel::IConstCaptureString)
KORVA_SKIN_MODEL_WRAPPER(AddConstString, const DataModel::IConstCaptureString, StringForms::ConstWrapper)
KORVA_SKIN_MODEL_PROXY(AddConstString, const DataModel::IConstCaptureString, StringForms::ConstProxy)
KORVA_SKIN_MODEL_TIMER_PROXY(AddConstString, const DataModel::IConstCaptureString, StringForms::ConstTimerProxy)
KORVA_SKIN_MODEL_PLAIN(AddSurface, DataModel::ICaptureSurface)
KORVA_SKIN_MODEL_PROXY(AddSurface, DataModel::ICaptureSurface, SurfaceForms::Proxy)
KORVA_SKIN_MODEL_TIMER_PROXY(AddSurface, DataModel::ICaptureSurface, SurfaceForms::TimerProxy)
KORVA_SKIN_MODEL_PLAIN(AddConstSurface, const DataModel::IConstCaptureSurface)
KORVA_SKIN_MODEL_WRAPPER(AddConstSurface, const DataModel::IConstCaptureSurface, SurfaceForms::ConstWrapper)
KORVA_SKIN_MODEL_PROXY(AddConstSurface, const DataModel::IConstCaptureSurface, SurfaceForms::ConstProxy)
KORVA_SKIN_MODEL_TIMER_PROXY(AddConstSurface, const DataModel::IConstCaptureSurface, SurfaceForms::ConstTimerProxy)
KORVA_SKIN_MODEL_PLAIN(AddCustomProperty, DataModel::ICaptureCustomProperty)
KORVA_SKIN_MODEL_PROXY(AddCustomProperty, DataModel::ICaptureCustomProperty, CustomPropertyForms::Proxy)
KORVA_SKIN_MODEL_TIMER_PROXY(AddCustomProperty, DataModel::ICaptureCustomProperty, CustomPropertyForms::TimerProxy)
KORVA_SKIN_MODEL_PLAIN(AddConstCustomProperty, const DataModel::IConstCaptureCustomProperty)
KORVA_SKIN_MODEL_PROXY(AddConstCustomProperty, const DataModel::IConstCaptureCustomProperty,
                       CustomPropertyForms::ConstProxy)
KORVA_SKIN_MODEL_TIMER_PROXY(AddConstCustomProperty, const DataModel::IConstCaptureCustomProperty,
                             CustomPropertyForms::ConstTimerProxy)

#undef KORVA_SKIN_MODEL_PLAIN
#undef KORVA_SKIN_MODEL_WRAPPER
#undef KORVA_SKIN_MODEL_PROXY
#undef KORVA_SKIN_MODEL_TIMER_PROXY

bool CSkinModel::AddAction(const char* id, DataModel::Objects::IConstAction* action, const ISkinModelExposure* filter,
                           int own)
{
  if (id == nullptr || action == nullptr)
    return false;
  bool entered = false;
  if (!Enter(id, Hides(filter, id) ? nullptr : m_builder.CreateForAction(*action, false), action, own, &entered))
    return false;
  // Also reached for a hidden action, whose sub-objects are then judged by their own identifiers.
  // Actions have no info entries and no value_changed entry.
  return AddActionObjects(id, *action, filter);
}

bool CSkinModel::AddAction(const char* id, DataModel::Objects::IConstActionProxy* action,
                           const ISkinModelExposure* filter, int own)
{
  // The cast selects the plain overload; without it the call would resolve to this same function
  // and recurse without end.
  return RegisterProxy(AddAction(id, static_cast<DataModel::Objects::IConstAction*>(action), filter, own), id, action,
                       filter);
}

bool CSkinModel::AddAction(const char* id, DataModel::Objects::IConstActionWrapper* action,
                           const ISkinModelExposure* filter, int own)
{
  // The cast is needed for the same reason as in the proxy form. A wrapper goes to the disconnect
  // list, not to the update list.
  return RegisterWrapper(AddAction(id, static_cast<DataModel::Objects::IConstAction*>(action), filter, own), id, action,
                         filter);
}

bool CSkinModel::AddConstCollection(const char* id, DataModel::IConstCollection* collection,
                                    const ISkinModelExposure* filter, int own)
{
  if (id == nullptr || collection == nullptr)
    return false;
  bool entered = false;
  const bool result = Enter(id, Hides(filter, id) ? nullptr : m_builder.CreateForConstCollection(*collection, false),
                            collection, own, &entered);
  // entered alone decides, as there are no sub-objects that could still fail. A refused or hidden
  // collection is not disconnected by the model, even if it owns it.
  if (entered)
    m_disconnectHandlers.push_back(collection);
  return result;
}

bool CSkinModel::AddCollection(const char* id, DataModel::ICollection* collection, const ISkinModelExposure* filter,
                               int own)
{
  if (id == nullptr || collection == nullptr)
    return false;
  bool entered = false;
  const bool result = Enter(id, Hides(filter, id) ? nullptr : m_builder.CreateForCollection(*collection, false),
                            collection, own, &entered);
  if (entered)
    m_disconnectHandlers.push_back(collection);
  return result;
}

bool CSkinModel::AddEventProvider(const char* id, Core::IEventProvider* provider, const ISkinModelExposure*, int own)
{
  if (id == nullptr || provider == nullptr)
    return false;
  // Bypasses Enter and Own: an owned provider belongs to its entry and goes with the dictionary,
  // which Clear empties before the owned list. A refused entry takes its owned provider with it.
  return m_objects.AddObject(id, m_builder.CreateForEvent(*provider, own == 1), true);
}

bool CSkinModel::AddObjectsGroup(const char* id, DataModel::IObjectsGroup* group, const ISkinModelExposure* filter,
                                 int own)
{
  if (id == nullptr || group == nullptr)
    return false;
  bool entered = false;
  if (!Enter(id, Hides(filter, id) ? nullptr : m_builder.CreateForObjectsGroup(*group, false), group, own, &entered))
    return false;
  bool result = AddCapturingObject(id, *group, filter);
  // Each call stands to the left of &&, so it runs whatever came before. If the capturing object
  // failed, the later entries are still added and the answer is still false.
  result = AddMetadataObjectsOf(id, group->GetInfo(), filter) && result;
  result = AddCaptureActions(id, *group, filter) && result;
  // The command is handed over to AddResetAction and must not be used or deleted here.
  result = AddResetAction(id, new CGroupResetCommand(*group), filter) && result;
  result = AddValueChanged(id, *group, filter) && result;
  // Stricter than for collections: one failed sub-entry keeps the group off the disconnect list,
  // although its main entry stays.
  if (result && !Hides(filter, id))
    m_disconnectHandlers.push_back(group);
  return result;
}

bool CSkinModel::AddConstObjectsGroup(const char* id, const DataModel::IConstObjectsGroup* group,
                                      const ISkinModelExposure* filter, int own)
{
  if (id == nullptr || group == nullptr)
    return false;
  bool entered = false;
  if (!Enter(id, Hides(filter, id) ? nullptr : m_builder.CreateForConstObjectsGroup(*group, false), group, own,
             &entered))
    return false;
  // The capture, event and disconnect interfaces are taken non-const. No capture actions or reset
  // are added, so a read-only group gets no command that would change its members.
  auto* writable = const_cast<DataModel::IConstObjectsGroup*>(group);
  bool result = AddCapturingObject(id, *writable, filter);
  result = AddMetadataObjectsOf(id, group->GetInfo(), filter) && result;
  result = AddValueChanged(id, *writable, filter) && result;
  if (result && !Hides(filter, id))
    m_disconnectHandlers.push_back(writable);
  return result;
}

void CSkinModel::AddPausable(DataModel::IDisconnectAndPause* object, int own)
{
  if (object == nullptr)
    return;
  // SetEnabled acts only on a change, so without this a newcomer would keep running until the
  // model had been switched on and off again.
  if (!m_active)
    object->Pause(true);
  // No check for duplicates: an object added twice is paused and disconnected twice.
  m_pausables.push_back(object);
  Own(object, own);
}

void CSkinModel::AddDisconnectHandler(Core::IDisconnect* object, int own)
{
  if (object == nullptr)
    return;
  // DisconnectAll calls the handlers in the order they were added.
  m_disconnectHandlers.push_back(object);
  Own(object, own);
}

void CSkinModel::RemoveDisconnectHandler(Core::IDisconnect* object)
{
  // Needed before a handler the model does not own is deleted, since the list keeps a plain
  // pointer.
  m_disconnectHandlers.remove(object);
}

void CSkinModel::AddOwnedObject(Core::IDestroy* object)
{
  // Takes ownership, so the same pointer must not be added twice. The place in the list sets the
  // order of deletion in Clear.
  if (object != nullptr)
    m_ownedObjects.emplace_back(object);
}

void CSkinModel::SetProxiesUpdateEnabled(bool enable)
{
  // Reaches only the proxies registered by now; one added later is not told. The model's active
  // state is neither tested nor changed.
  for (DataModel::IProxyValueUpdate* proxy : m_proxies)
    proxy->EnableValueUpdate(enable);
}

bool CSkinModel::MakePersistent(const char* id, Runtime::IDynamicObject* object)
{
  if (id == nullptr)
    return false;
  if (object == nullptr)
    object = m_objects.GetObject(id);
  // The dictionary borrows the object here. An identifier that is already taken ends the call
  // before the watch, so repeating a call adds no second set of listeners.
  if (object == nullptr || !m_persistent.AddObject(id, object, false))
    return false;
  WatchPersistentObject(*object);
  return true;
}

bool CSkinModel::AddExportedObject(const char* id, Runtime::IDynamicObject* object)
{
  if (id == nullptr)
    return false;
  if (object == nullptr)
    object = m_objects.GetObject(id);
  if (object == nullptr)
    return false;
  (void)m_exported.AddObject(id, object, false); // an identifier already exported keeps its entry
  return true;
}

void CSkinModel::RemoveObject(const char* id)
{
  if (id == nullptr)
    return;
  // Must come first: the entry is looked up in m_objects, and its listeners have to go while the
  // dynamic object still exists.
  if (Runtime::IDynamicObject* object = m_objects.GetObject(id))
    UnwatchPersistentObject(*object);
  // The borrowing dictionaries drop the pointer before m_objects, the owner, deletes what it
  // points to.
  m_exported.RemoveObject(id);
  m_persistent.RemoveObject(id);
  m_objects.RemoveObject(id);
}

void CSkinModel::WatchPersistentObject(Runtime::IDynamicObject& object)
{
  const auto& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
  // May be null for an object without a description; the policy is then asked with null, and no
  // metadata hooks are made.
  const auto* info = FaceOf<const DataModel::IConstObjectInfo>(
      object, Runtime::TInterfaceTraits<DataModel::IConstObjectInfo>::GetInterfaceId());
  Core::IEventProvider* changed = nullptr;
  // A value's own event comes first. Only an object without one is tried as a collection, where a
  // change of items takes the part of a change of value.
  if (auto* value = FaceOf<Core::IValueChangedEventProvider>(object, DataModel::Ids::kIValueChangedEventProvider))
    changed = &value->GetValueChangedEvent();
  else if (auto* collection = FaceOf<DataModel::ICollection>(object, DataModel::ICollection::GetInterfaceId()))
    changed = &collection->GetItemsChangedEvent();
  if (changed != nullptr)
  {
    // The two questions are independent: an object kept in both contexts fires both events on one
    // change, an object kept in just one of them fires one.
    if (policy.IsPersistent(info, nullptr))
      changed->AddListener(m_stateCommand);
    if (policy.IsPersistent(info, kUndoContext))
      changed->AddListener(m_undoCommand);
  }
  // The map is keyed by the dynamic object, so one that already has hooks gets no second set.
  if (info != nullptr && m_watchers.count(&object) == 0)
  {
    // The hooks get the same two commands as the value. A null result means there is nothing to
    // keep, and no entry is made.
    if (Core::IDestroy* watcher =
            ConnectMetadataChangeHooks(m_invoker, info->GetMetadata(), &m_stateCommand, &m_undoCommand))
      m_watchers.emplace(&object, watcher);
  }
}

void CSkinModel::UnwatchPersistentObject(Runtime::IDynamicObject& object)
{
  Core::IEventProvider* changed = nullptr;
  // Must find the event by the same tests in the same order as WatchPersistentObject, or the
  // listeners would be taken off the wrong event.
  if (auto* value = FaceOf<Core::IValueChangedEventProvider>(object, DataModel::Ids::kIValueChangedEventProvider))
    changed = &value->GetValueChangedEvent();
  else if (auto* collection = FaceOf<DataModel::ICollection>(object, DataModel::ICollection::GetInterfaceId()))
    changed = &collection->GetItemsChangedEvent();
  if (changed != nullptr)
  {
    // Both commands are removed without asking the policy again which of them had been added.
    changed->RemoveListener(static_cast<Core::ICommand*>(&m_stateCommand));
    changed->RemoveListener(static_cast<Core::ICommand*>(&m_undoCommand));
  }
  // Erasing deletes the hooks; an object without any is simply not found.
  m_watchers.erase(&object);
}

void CSkinModel::SaveState(CModelState& state, const Containers::IConstNamedAttributes* context) const
{
  // Only the persistent dictionary is captured; an object that was just added or exported is not
  // part of the state.
  state.Capture(m_persistent, context);
}

void CSkinModel::LoadState(const CModelState& state)
{
  // Restore applies a copy, so the caller's state stays as it was.
  CModelState applied(state);
  // Remembered because SetEnabled(false) overwrites it. An active model fires its active event
  // twice during a load, an inactive one not at all and stays inactive.
  const bool wasActive = m_active;
  if (wasActive)
    SetEnabled(false);
  applied.Restore(m_persistent);
  // Activating updates the proxies before anything resumes, so they pick up the restored values
  // first.
  if (wasActive)
    SetEnabled(true);
}

bool CSkinModel::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  CModelState state(GetCustomPropertyInitFactory());
  // The stream's context travels along, so that the capture can depend on what the stream is
  // written for.
  SaveState(state, ContextOf(stream.GetContext()));
  return stream.WriteObject(kStateName, state);
}

bool CSkinModel::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // The read goes into a scratch state: a preset whose state breaks off
  // half-way must not reset or half-set the values the user has.
  CModelState state(GetCustomPropertyInitFactory());
  // An incremental stream may leave objects out. Starting from the model's present values keeps
  // those in the state that is applied; an empty start would lose them.
  if (stream.IsIncremental())
    SaveState(state, ContextOf(stream.GetContext()));
  CStateRead read(state);
  // Two answers come back: complete tells whether the whole state was read, read.found whether
  // there was one at all.
  const bool complete = stream.ReadObject(kStateName, read);
  if (complete)
  {
    // The first point at which the model itself changes.
    LoadState(state);
    return true;
  }
  // A state that was found but broke off changes nothing, and neither does an incremental stream
  // without one; only a full stream without a state resets.
  if (!read.found && !stream.IsIncremental())
    LoadState(CModelState(GetCustomPropertyInitFactory())); // no state at all: every default
  // False does not mean unchanged: the reset above ends here as well.
  return false;
}

void CSkinModel::SetEnabled(bool enabled)
{
  // A repeated call does nothing, so the pausables see one Pause for each real change and the
  // event does not fire again.
  if (enabled == m_active)
    return;
  if (enabled)
  {
    // Refreshing first means that what resumes below does not start from values left over from
    // before the pause.
    for (DataModel::IProxyValueUpdate* proxy : m_proxies)
      proxy->UpdateValue();
    for (DataModel::IDisconnectAndPause* pausable : m_pausables)
      pausable->Pause(false);
    // Set before the event, so a listener that asks IsEnabled gets the new answer; the proxies and
    // pausables above ran while it still answered false.
    m_active = true;
    m_activeChanged.Notify();
    return;
  }
  // Listeners are told while the pausables are still running, and can finish their work with them
  // before the pause.
  m_active = false;
  m_activeChanged.Notify();
  for (DataModel::IDisconnectAndPause* pausable : m_pausables)
    pausable->Pause(true);
}

void CSkinModel::DisconnectAll()
{
  // Comes first so that the pausables are paused before they are disconnected.
  SetEnabled(false);
  // The listeners go before the handlers run, so a value that changes during a disconnect does not
  // report a new state. The entries stay in the dictionary and can still be saved.
  if (std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> objects{m_persistent.CreateIterator()})
    for (objects->Start(); !objects->IsDone(); objects->Next())
      if (Runtime::IDynamicObject* object = objects->GetCurrent())
        UnwatchPersistentObject(*object);
  m_watchers.clear();
  // Walks the live list, so a handler must not take itself off it through RemoveDisconnectHandler
  // while this loop runs.
  for (Core::IDisconnect* handler : m_disconnectHandlers)
    handler->Disconnect();
  for (DataModel::IDisconnectAndPause* pausable : m_pausables)
    pausable->Disconnect();
  // With the lists empty, a later SetEnabled(true) no longer reaches any of the disconnected
  // objects.
  m_pausables.clear();
  m_disconnectHandlers.clear();
  m_proxies.clear();
}

void CSkinModel::Clear()
{
  // Needed before anything is deleted: the lists hold plain pointers, some of them to objects that
  // the owned list deletes below.
  DisconnectAll();
  // The exported and persistent dictionaries borrow from m_objects and are emptied before it. The
  // owned objects follow, so the wrappers go before the objects they refer to.
  m_exported.Clear();
  m_persistent.Clear();
  m_objects.Clear();
  // Newest first: a sub-object, link or proxy listens to the object added
  // before it, and detaches from it when it goes.
  while (!m_ownedObjects.empty())
    m_ownedObjects.pop_back();
  m_exposure.Clear();
  m_exportList.Clear();
  // The factory and the options are kept, so GetScriptEngine makes a new engine when asked after a
  // Clear.
  m_scriptEngine.reset();
}

IAppScriptEngineFactory* CSkinModel::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
  // An engine that already exists stays in use; the new factory has its turn only once Clear has
  // removed that engine.
  IAppScriptEngineFactory* previous = m_scriptFactory;
  m_scriptFactory = factory;
  return previous;
}

IAppScriptEngine* CSkinModel::GetScriptEngine()
{
  if (m_scriptEngine == nullptr && m_scriptFactory != nullptr)
  {
    m_scriptEngine.reset(m_scriptFactory->CreateEngine(m_scriptOptions));
    if (m_scriptEngine != nullptr)
    {
      // A script thread's error would otherwise wait for the next script
      // the model runs, which may never come.
      m_scriptEngine->SetThreadMessagesInvoker(m_invoker);
      // Passes own 0 because m_scriptEngine already owns the engine; with 1 it would be deleted
      // twice.
      AddDisconnectHandler(m_scriptEngine.get(), 0);
    }
  }
  return m_scriptEngine.get();
}
} // namespace Korva::AppEngine
