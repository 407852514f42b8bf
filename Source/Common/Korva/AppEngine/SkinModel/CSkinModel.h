#pragma once

#include "Korva/AppEngine/CustomActions/CActionRunLog.h"
#include "Korva/AppEngine/CustomActions/CFileDropHandlers.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngineFactory.h"
#include "Korva/AppEngine/SkinModel/CSkinModelExposure.h"
#include "Korva/Audio/Plugin/Editor/ISkinModel.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/IDisconnectAndPause.h"
#include "Korva/DataModel/Proxies/IProxyValueUpdate.h"
#include "Korva/DataModel/Proxies/TIConstCaptureObjectProxy.h"
#include "Korva/DataModel/Proxies/TIConstCaptureObjectTimerProxy.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::DataModel::Objects {
class CCaptureParam;
} // namespace Korva::DataModel::Objects

namespace Korva::System {
class ITimerProvider;
} // namespace Korva::System

namespace Korva::AppEngine {
class CModelState;

// The forms a capture kind is added in besides the plain ones: wrappers
// (disconnected with the model), proxies (updated when it activates) and
// timer proxies (which also publish their refresh time).
template <class IConstX>
struct TCaptureForms;
template <typename T, class Info>
struct TCaptureForms<DataModel::TIConstCaptureObject<T, Info>>
{
  using IConstX = DataModel::TIConstCaptureObject<T, Info>;
  using IX = DataModel::TICaptureObject<T, Info>;
  using ConstWrapper = DataModel::TIConstCaptureObjectWrapper<T, Info>;
  using Wrapper = DataModel::TICaptureObjectWrapper<T, Info>;
  using ConstProxy = DataModel::TIConstCaptureObjectProxy<IConstX>;
  using Proxy = DataModel::TICaptureObjectProxy<IConstX, IX>;
  using ConstTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<IConstX>;
  using TimerProxy = DataModel::TICaptureObjectTimerProxy<IConstX, IX>;
};
using ParamForms = TCaptureForms<DataModel::IConstCaptureParam>;
using StringForms = TCaptureForms<DataModel::IConstCaptureString>;
using CurveForms = TCaptureForms<DataModel::IConstCaptureCurve>;
using SurfaceForms = TCaptureForms<DataModel::IConstCaptureSurface>;
using CustomPropertyForms = TCaptureForms<DataModel::IConstCaptureCustomProperty>;

// The data model of a skin or a model file: named model objects in three
// dictionaries (all objects, which own their dynamic objects; the
// persistent ones; the exported ones, both borrowing), the lists of what is
// paused, disconnected, refreshed or deleted with the model, and the
// exposure and export list that decide what is published.
//
// Add operations, for id, object, filter (null passes all) and own:
//  1. Unless the filter hides id, the object is wrapped by the dynamic-object
//     builder and entered under id; a taken id is logged by the dictionary
//     and fails the add.
//  2. With own 1 the model keeps the object until Clear whatever step 1 did:
//     a caller that hands an object over never deletes it.
//  3. Parameters, curves and surfaces then add their ".info" (".x_info",
//     ".y_info", ".z_info") entries; a failure stops here.
//  4. The ".value_changed" entry of the object's event follows, asked about
//     under its own identifier, so a hidden object may still have it.
//
// Pausables added while the model is inactive are paused at once; activating
// updates every proxy before it resumes the first pausable, deactivating
// fires the event before it pauses the first one.
//
// Persistent objects fire the state-changed event on each change of their
// value, and the undo event too when the persistency policy keeps them in the
// context "Undo". The saved form is one object "state" (a CModelState).
//
// No lock: every operation runs on the thread of the invoker given at
// construction; other threads reach the objects through multi-thread proxies.
class CSkinModel : public virtual ISkinModel, public virtual Core::IEnable
{
public:
  // None is owned; initFactory and log may be null.
  CSkinModel(System::ITimerProvider* timers, System::IThreadInvoker* invoker,
             DataModel::Objects::ICustomPropertyInitFactory* initFactory, Core::IMessageLog* log);
  CSkinModel(const CSkinModel&) = delete;
  CSkinModel& operator=(const CSkinModel&) = delete;
  // DisconnectAll, then Clear.
  ~CSkinModel() override;

  const char* GetName() const override { return m_name.c_str(); }
  void SetName(const char* name) { m_name = name != nullptr ? name : ""; }
  System::ITimerProvider* GetTimerProvider() const { return m_timers; }
  System::IThreadInvoker* GetThreadInvoker() override { return m_invoker; }
  DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const;
  DataModel::Objects::ICustomPropertyInitFactory*
  SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory) override;

  // The wrapper, proxy and timer-proxy forms enter and describe the object
  // as the plain form of their kind does. A wrapper or proxy is registered
  // when the whole add succeeded and the filter shows id; a timer proxy as
  // soon as it and its info entries are in.
  // A stored parameter whose description the model may edit: its ".default",
  // ".min", ".max", ".unit" and ".name" are writable.
  bool AddParam(const char* id, DataModel::Objects::CCaptureParam* param, const ISkinModelExposure* filter, int own);
  bool AddParam(const char* id, DataModel::ICaptureParam* param, const ISkinModelExposure* filter, int own);
  bool AddParam(const char* id, ParamForms::Wrapper* param, const ISkinModelExposure* filter, int own);
  bool AddParam(const char* id, ParamForms::Proxy* param, const ISkinModelExposure* filter, int own);
  bool AddParam(const char* id, ParamForms::TimerProxy* param, const ISkinModelExposure* filter, int own);
  bool AddConstParam(const char* id, const DataModel::IConstCaptureParam* param, const ISkinModelExposure* filter,
                     int own);
  bool AddConstParam(const char* id, ParamForms::ConstWrapper* param, const ISkinModelExposure* filter, int own);
  bool AddConstParam(const char* id, ParamForms::ConstProxy* param, const ISkinModelExposure* filter, int own);
  bool AddConstParam(const char* id, ParamForms::ConstTimerProxy* param, const ISkinModelExposure* filter, int own);
  bool AddCurve(const char* id, DataModel::ICaptureCurve* curve, const ISkinModelExposure* filter, int own);
  bool AddCurve(const char* id, CurveForms::Proxy* curve, const ISkinModelExposure* filter, int own);
  bool AddCurve(const char* id, CurveForms::TimerProxy* curve, const ISkinModelExposure* filter, int own);
  bool AddConstCurve(const char* id, const DataModel::IConstCaptureCurve* curve, const ISkinModelExposure* filter,
                     int own);
  bool AddConstCurve(const char* id, CurveForms::ConstWrapper* curve, const ISkinModelExposure* filter, int own);
  bool AddConstCurve(const char* id, CurveForms::ConstProxy* curve, const ISkinModelExposure* filter, int own);
  bool AddConstCurve(const char* id, CurveForms::ConstTimerProxy* curve, const ISkinModelExposure* filter, int own);
  bool AddString(const char* id, DataModel::ICaptureString* string, const ISkinModelExposure* filter, int own);
  bool AddString(const char* id, StringForms::Wrapper* string, const ISkinModelExposure* filter, int own);
  bool AddString(const char* id, StringForms::Proxy* string, const ISkinModelExposure* filter, int own);
  bool AddString(const char* id, StringForms::TimerProxy* string, const ISkinModelExposure* filter, int own);
  bool AddConstString(const char* id, const DataModel::IConstCaptureString* string, const ISkinModelExposure* filter,
                      int own);
  bool AddConstString(const char* id, StringForms::ConstWrapper* string, const ISkinModelExposure* filter, int own);
  bool AddConstString(const char* id, StringForms::ConstProxy* string, const ISkinModelExposure* filter, int own);
  bool AddConstString(const char* id, StringForms::ConstTimerProxy* string, const ISkinModelExposure* filter, int own);
  bool AddSurface(const char* id, DataModel::ICaptureSurface* surface, const ISkinModelExposure* filter, int own);
  bool AddSurface(const char* id, SurfaceForms::Proxy* surface, const ISkinModelExposure* filter, int own);
  bool AddSurface(const char* id, SurfaceForms::TimerProxy* surface, const ISkinModelExposure* filter, int own);
  bool AddConstSurface(const char* id, const DataModel::IConstCaptureSurface* surface, const ISkinModelExposure* filter,
                       int own);
  bool AddConstSurface(const char* id, SurfaceForms::ConstWrapper* surface, const ISkinModelExposure* filter, int own);
  bool AddConstSurface(const char* id, SurfaceForms::ConstProxy* surface, const ISkinModelExposure* filter, int own);
  bool AddConstSurface(const char* id, SurfaceForms::ConstTimerProxy* surface, const ISkinModelExposure* filter,
                       int own);
  bool AddCustomProperty(const char* id, DataModel::ICaptureCustomProperty* property, const ISkinModelExposure* filter,
                         int own);
  bool AddCustomProperty(const char* id, CustomPropertyForms::Proxy* property, const ISkinModelExposure* filter,
                         int own);
  bool AddCustomProperty(const char* id, CustomPropertyForms::TimerProxy* property, const ISkinModelExposure* filter,
                         int own);
  bool AddConstCustomProperty(const char* id, const DataModel::IConstCaptureCustomProperty* property,
                              const ISkinModelExposure* filter, int own);
  bool AddConstCustomProperty(const char* id, CustomPropertyForms::ConstProxy* property,
                              const ISkinModelExposure* filter, int own);
  bool AddConstCustomProperty(const char* id, CustomPropertyForms::ConstTimerProxy* property,
                              const ISkinModelExposure* filter, int own);
  bool AddAction(const char* id, DataModel::Objects::IConstAction* action, const ISkinModelExposure* filter, int own);
  // Registered only when the plain add and its sub-objects succeeded and the
  // filter shows id.
  bool AddAction(const char* id, DataModel::Objects::IConstActionProxy* action, const ISkinModelExposure* filter,
                 int own);
  bool AddAction(const char* id, DataModel::Objects::IConstActionWrapper* action, const ISkinModelExposure* filter,
                 int own);
  // Collections have no sub-objects; an entered one is disconnected with the
  // model.
  bool AddConstCollection(const char* id, DataModel::IConstCollection* collection, const ISkinModelExposure* filter,
                          int own);
  bool AddCollection(const char* id, DataModel::ICollection* collection, const ISkinModelExposure* filter, int own);
  // No filter test: the entry owns the provider when own is 1.
  bool AddEventProvider(const char* id, Core::IEventProvider* provider, const ISkinModelExposure* filter, int own);
  bool AddObjectsGroup(const char* id, DataModel::IObjectsGroup* group, const ISkinModelExposure* filter, int own);
  bool AddConstObjectsGroup(const char* id, const DataModel::IConstObjectsGroup* group,
                            const ISkinModelExposure* filter, int own);

  // One object per item of metadata, under "<id>.meta.<item name>", as the
  // first kind the metadata makes it in (parameter, read-only parameter,
  // string, ..., event provider). The items are handed back to the metadata
  // at Clear. True for null metadata.
  bool AddMetadataObjects(const char* id, Runtime::INamedObjectsFactory* metadata, const ISkinModelExposure* filter);

  void AddPausable(DataModel::IDisconnectAndPause* object, int own);
  void AddDisconnectHandler(Core::IDisconnect* object, int own);
  // Removes every entry of the pointer.
  void RemoveDisconnectHandler(Core::IDisconnect* object);
  void AddOwnedObject(Core::IDestroy* object) override;
  void SetProxiesUpdateEnabled(bool enable);

  // The script engine is made on first request from the factory (not
  // owned) with the options set by then, disconnected with the model and
  // deleted by Clear.
  IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory);
  IAppScriptEngineFactory* GetScriptEngineFactory() const { return m_scriptFactory; }
  void SetScriptEngineOptions(const ScriptEngineOptions& options) { m_scriptOptions = options; }
  const ScriptEngineOptions& GetScriptEngineOptions() const { return m_scriptOptions; }
  // Null without a factory or when it fails; the next request asks again.
  IAppScriptEngine* GetScriptEngine();
  IAppScriptEngine* PeekScriptEngine() const { return m_scriptEngine.get(); }

  ISkinModelExposure& GetExposure() { return m_exposure; }
  const ISkinModelExposure& GetExposure() const { return m_exposure; }
  ISkinModelExposure& GetExportList() { return m_exportList; }
  const ISkinModelExposure& GetExportList() const { return m_exportList; }

  // object null: the identifier's entry in the all-objects dictionary (false
  // when there is none). False for an identifier already persistent.
  bool MakePersistent(const char* id, Runtime::IDynamicObject* object);
  // True also when id was already exported (the first entry stays).
  bool AddExportedObject(const char* id, Runtime::IDynamicObject* object);
  IConstAppObjectsDictionary& GetExportedObjects() { return m_exported; }
  const IConstAppObjectsDictionary& GetExportedObjects() const { return m_exported; }
  IConstAppObjectsDictionary& GetPersistentObjects() { return m_persistent; }
  const IConstAppObjectsDictionary& GetPersistentObjects() const { return m_persistent; }
  IAppObjectsDictionary& GetObjects() { return m_objects; }
  const IAppObjectsDictionary& GetObjects() const { return m_objects; }
  // Exactly that identifier: its sub-objects and owned object stay.
  void RemoveObject(const char* id);

  Core::IEventProvider& GetStateChangedEvent() { return m_stateChanged; }
  Core::IEventProvider& GetUndoStateChangedEvent() { return m_undoStateChanged; }
  void SaveState(CModelState& state, const Containers::IConstNamedAttributes* context) const;
  // An active model is paused for the time of the restore.
  void LoadState(const CModelState& state);
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // A "state" that cannot be read in full changes nothing and answers false;
  // a stream without one that is not incremental sets every persistent
  // object back to its default.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // Deactivates, stops watching the persistent objects, disconnects every
  // handler and pausable and empties those lists; the objects stay.
  void DisconnectAll();
  // DisconnectAll, then empties the dictionaries, deletes the owned objects
  // newest first and empties the exposure and export list.
  void Clear();

  bool IsEnabled() const override { return m_active; }
  void SetEnabled(bool enabled) override;
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_activeChanged; }

  // What the model's actions report while they run (CActionRunLog): the
  // model's log of the moment, reached on the model's thread. It lives as
  // long as the model, longer than every action the model owns.
  Core::IMessageLog& GetRunLog() { return m_runLog; }
  // Which of the model's actions take the files dropped on which objects.
  IFileDropHandlers& GetFileDropHandlers() { return m_fileDropHandlers; }

  // The plug-in framework's view of the same operations. The owner detaches
  // its log before the log goes.
  void SetMessageLog(Core::IMessageLog* log) override { m_objects.SetMessageLog(log); }
  void EnableAll(bool enable) override { SetEnabled(enable); }
  bool IsActive() const override { return m_active; }
  void SetActive(bool active) override { SetEnabled(active); }
  Core::IEventProvider& GetActiveChangedEvent() override { return m_activeChanged; }
  Core::IEventProvider& GetPersistentValueChangedEvent() override { return m_stateChanged; }
  Core::IEventProvider& GetUndoableValueChangedEvent() override { return m_undoStateChanged; }
  bool Deserialize(const Serialization::IReadDataStream& stream) override { return DeSerializeFrom(stream); }
  Runtime::IConstDynamicObjectsDictionary* GetNamedObjects() override { return &m_objects; }

private:
  // Step 1 and 2 of an add: entered (true), hidden (true, *entered false) or
  // refused (false).
  template <class T>
  bool Enter(const char* id, Runtime::CDynamicObject* dynamicObject, T* object, int own, bool* entered);
  template <class T>
  void Own(T* object, int own);
  // Enter, own, info entries, then onInfoAdded(entered), sub-objects and
  // ".value_changed". T is one of the ten plain capture kinds.
  template <class T, class Create, class OnInfoAdded>
  bool AddValueKind(const char* id, T* object, Create create, const ISkinModelExposure* filter, int own,
                    OnInfoAdded onInfoAdded);
  template <class T>
  bool AddPlain(const char* id, T* object, const ISkinModelExposure* filter, int own);
  template <class T>
  bool AddTimerProxy(const char* id, T* object, DataModel::IProxyValueUpdate* update, Core::IRefreshTime* refresh,
                     const ISkinModelExposure* filter, int own);
  bool RegisterWrapper(bool added, const char* id, Core::IDisconnect* wrapper, const ISkinModelExposure* filter);
  bool RegisterProxy(bool added, const char* id, DataModel::IProxyValueUpdate* proxy, const ISkinModelExposure* filter);
  Runtime::CDynamicObject* Wrap(const DataModel::IConstCaptureParam& object) const;
  Runtime::CDynamicObject* Wrap(DataModel::ICaptureParam& object) const;
  Runtime::CDynamicObject* Wrap(const DataModel::IConstCaptureString& object) const;
  Runtime::CDynamicObject* Wrap(DataModel::ICaptureString& object) const;
  Runtime::CDynamicObject* Wrap(const DataModel::IConstCaptureCurve& object) const;
  Runtime::CDynamicObject* Wrap(DataModel::ICaptureCurve& object) const;
  Runtime::CDynamicObject* Wrap(const DataModel::IConstCaptureSurface& object) const;
  Runtime::CDynamicObject* Wrap(DataModel::ICaptureSurface& object) const;
  Runtime::CDynamicObject* Wrap(const DataModel::IConstCaptureCustomProperty& object) const;
  Runtime::CDynamicObject* Wrap(DataModel::ICaptureCustomProperty& object) const;
  bool AddValueChanged(const char* id, Core::IValueChangedEventProvider& value, const ISkinModelExposure* filter);

  // The sub-objects of each kind after its info entries, in the order of
  // CSkinModelSubObjects.cpp; the AND of those that count.
  bool AddSubObjects(const char* id, const DataModel::IConstCaptureParam& param, const ISkinModelExposure* filter);
  bool AddSubObjects(const char* id, DataModel::ICaptureParam& param, const ISkinModelExposure* filter);
  bool AddSubObjects(const char* id, const DataModel::IConstCaptureString& string, const ISkinModelExposure* filter);
  bool AddSubObjects(const char* id, DataModel::ICaptureString& string, const ISkinModelExposure* filter);
  bool AddSubObjects(const char* id, const DataModel::IConstCaptureCurve& curve, const ISkinModelExposure* filter);
  bool AddSubObjects(const char* id, DataModel::ICaptureCurve& curve, const ISkinModelExposure* filter);
  bool AddSubObjects(const char* id, const DataModel::IConstCaptureSurface& surface, const ISkinModelExposure* filter);
  bool AddSubObjects(const char* id, DataModel::ICaptureSurface& surface, const ISkinModelExposure* filter);
  bool AddSubObjects(const char* id, const DataModel::IConstCaptureCustomProperty& property,
                     const ISkinModelExposure* filter);
  bool AddSubObjects(const char* id, DataModel::ICaptureCustomProperty& property, const ISkinModelExposure* filter);
  // Entered under id unless the filter hides it (which counts as entered);
  // an entered sub-object goes to the owned objects, a refused one is
  // deleted. Parameters and strings get their own ".value_changed", whose
  // failure does not count.
  template <class T, class Create>
  bool AddSubObject(const std::string& id, std::unique_ptr<T> subObject, Create create, bool withValueChanged,
                    const ISkinModelExposure* filter);
  bool AddWritableDescriptionObjects(const char* id, DataModel::Objects::CCaptureParam& param,
                                     const ISkinModelExposure* filter);
  bool AddParamDescriptionObjects(const char* id, const DataModel::IConstCaptureParam& param,
                                  const ISkinModelExposure* filter);
  // A stored string that a link keeps as the parameter's value text.
  bool AddTextValueObject(const char* id, const DataModel::IConstCaptureParam& param, const ISkinModelExposure* filter);
  bool AddStringObjects(const char* id, const DataModel::IConstCaptureString& string, const ISkinModelExposure* filter);
  bool AddMetadataObjectsOf(const char* id, const DataModel::IConstObjectInfo& info, const ISkinModelExposure* filter);
  bool AddCapturingObject(const char* id, Core::IConstCapture& capture, const ISkinModelExposure* filter);
  bool AddCaptureActions(const char* id, Core::ICapture& capture, const ISkinModelExposure* filter);
  // Takes the command.
  bool AddResetAction(const char* id, Core::ICommand* reset, const ISkinModelExposure* filter);
  bool AddActionObjects(const char* id, DataModel::Objects::IConstAction& action, const ISkinModelExposure* filter);
  static bool Hides(const ISkinModelExposure* filter, const std::string& id);

  void WatchPersistentObject(Runtime::IDynamicObject& object);
  void UnwatchPersistentObject(Runtime::IDynamicObject& object);
  void NotifyStateChanged() { m_stateChanged.Notify(); }
  void NotifyUndoStateChanged() { m_undoStateChanged.Notify(); }

  // First: the actions that remove themselves from it when they
  // disconnect may go with the owned objects below.
  CFileDropHandlers m_fileDropHandlers;
  std::list<DataModel::IDisconnectAndPause*> m_pausables;    // not owned
  std::list<Core::IDisconnect*> m_disconnectHandlers;        // not owned
  std::list<DataModel::IProxyValueUpdate*> m_proxies;        // not owned
  std::list<std::unique_ptr<Core::IDestroy>> m_ownedObjects; // deleted by Clear, newest first
  std::unordered_map<Runtime::IDynamicObject*, std::unique_ptr<Core::IDestroy>> m_watchers;
  System::ITimerProvider* m_timers;   // not owned
  System::IThreadInvoker* m_invoker;  // not owned
  CAppObjectsDictionary m_objects;    // owns its dynamic objects
  CAppObjectsDictionary m_persistent; // borrows
  CAppObjectsDictionary m_exported;   // borrows
  // After the dictionaries and the invoker, which it reads.
  CActionRunLog m_runLog{m_objects, m_invoker};
  std::string m_name;
  Core::CEventProvider m_undoStateChanged;
  Core::CEventProvider m_stateChanged;
  Core::TCommand<CSkinModel> m_undoCommand{this, &CSkinModel::NotifyUndoStateChanged};
  Core::TCommand<CSkinModel> m_stateCommand{this, &CSkinModel::NotifyStateChanged};
  Core::CEventProvider m_activeChanged;
  bool m_active = false;
  CSkinModelExposure m_exposure{true};
  CSkinModelExposure m_exportList{true};
  DataModel::CDynamicObjectBuilder m_builder;
  IAppScriptEngineFactory* m_scriptFactory = nullptr; // not owned
  ScriptEngineOptions m_scriptOptions;
  std::unique_ptr<IAppScriptEngine> m_scriptEngine;
};
} // namespace Korva::AppEngine
