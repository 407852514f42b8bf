#pragma once

#include "Korva/Audio/Plugin/Editor/CGUIConnections.h"
#include "Korva/Audio/Plugin/Internals/IAudioPluginModel.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TSingletonInstance.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/CMTEventProvider.h"
#include "Korva/System/Threads/CMessageLoopThread.h"

#include <memory>

namespace Korva::AppEngine {
class ISkinModel;
class ISkinModelLoader;
} // namespace Korva::AppEngine

namespace Korva::Audio::Plugin {

class CAudioPluginModelHolder;
struct CSharedModelEntry;

// Loads and runs the three models of one plug-in instance: the instance
// model (its state is saved in the plug-in state), the model shared by all
// instances of the module, and the global model that saves itself to the
// user's preferences. Global, then shared, then instance: each may reach the
// objects of those loaded before it.
//
// All of it runs on one model thread per module, shared by every plug-in
// model: each public operation runs its work there and waits for it (at once
// when called on that thread). The fields below are touched only there; the
// events fire there.
//
// A model file that is missing, or that its loader reports any error for,
// leaves that model null and the plug-in works without it. So does a process
// where no skin model loader is installed.
class CAudioPluginModel : public virtual IAudioPluginModel, public virtual Serialization::ISerializable
{
public:
  // The hook is handed to the model loaders, which call it before parsing a
  // model file; may be null.
  explicit CAudioPluginModel(PluginCreationRecord::Hook hook);
  // Replaces the hook; before the first Connect.
  void SetHook(PluginCreationRecord::Hook hook) { m_hook = hook; }
  // Unloads every model, then gives the model thread back.
  ~CAudioPluginModel() override;

  CAudioPluginModel(const CAudioPluginModel&) = delete;
  CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;

  bool IsEnabled() const override;
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  void SetEnabled(bool enabled) override;

  const AppEngine::ISkinModel* GetModel() const override;
  AppEngine::ISkinModel* GetModel() override;
  const AppEngine::ISkinModel* GetSharedModel() const override;
  AppEngine::ISkinModel* GetSharedModel() override;
  const AppEngine::ISkinModel* GetGlobalModel() const override;
  AppEngine::ISkinModel* GetGlobalModel() override;

  Core::IEventProvider& GetStateChangedEvent() override { return m_stateChanged; }
  Core::IEventProvider& GetUndoableChangeEvent() override { return m_undoableChange; }

  // Writes the instance model as one object named after it ("model" when it
  // has no name); nothing without an instance model.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Reads that object back. A complete stream without it resets the model to
  // the values of a state that holds none; an incremental one leaves it.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // What SerializeTo wrote as of the instance model's last change, without
  // waiting for the model thread: for a thread holding a lock that the
  // model thread may be waiting for.
  bool SerializeLastStateTo(Serialization::IWriteDataStream& stream) const;

  void GetModelFilePath(Core::CCharString& path) const override;
  void GetSharedModelFilePath(Core::CCharString& path) const override;
  void GetGlobalModelFilePath(Core::CCharString& path) const override;

  // With connections: copies them, then loads the global, the shared and the
  // instance model, in this order, from the files of their data paths (none
  // without). The copy is handed to the loaders, which expose the plug-in's
  // objects to the instance model; the objects outlive the connection. Null
  // connections unload every model.
  void Connect(IPluginGUIConnections* connections);
  // Unloads the instance and the shared model.
  void UnloadModels();
  // Pause and restart the instance model while the plug-in state is locked.
  void Suspend();
  void Resume();

private:
  using CModelThread = Core::TSingletonInstance<System::CMessageLoopThread, CAudioPluginModel, System::CCriticalSection>;

  template <typename Work>
  void RunOnModelThread(Work&& work) const;
  System::CMessageLoopThread& GetModelThread() const { return *m_modelThread.Get(); }
  // The skin model of a holder field, read on the model thread.
  template <typename Holder>
  AppEngine::ISkinModel* ReadModel(const Holder& holder) const;

  void LoadGlobalModel();
  void LoadSharedModel();
  void LoadInstanceModel();
  void UnloadInstanceModel();
  void UnloadSharedModel();
  void UnloadGlobalModel();
  enum class EShared
  {
    kGlobalModel,
    kSharedModel
  };
  // A new shared entry with the file loaded into its model; null when the
  // model is not used.
  std::unique_ptr<CSharedModelEntry> LoadSharedEntry(AppEngine::ISkinModelLoader& loader, const Core::CCharString& path,
                                                     EShared kind);
  void StartGlobalModelAutoSave(AppEngine::ISkinModel& model);
  void ResetModelTimers();

  enum class EModelFile
  {
    kInstance,
    kShared,
    kGlobal
  };
  Core::CCharString ReadModelFilePath(EModelFile file) const;
  void CopyModelFilePath(EModelFile file, Core::CCharString& path) const;

  void OnStateChanged()
  {
    RefreshSavedState();
    m_stateChanged.Notify();
  }
  void WriteInstanceModel(Serialization::IWriteDataStream& stream) const;
  void ReadInstanceModel(const Serialization::IReadDataStream& stream);
  void RefreshSavedState();
  void OnUndoableChange() { m_undoableChange.Notify(); }
  void OnEnabledChanged() { m_enabledChanged.Notify(); }

  std::unique_ptr<CAudioPluginModelHolder> m_instanceModel;
  // Held by the module's shared entries.
  CAudioPluginModelHolder* m_sharedModel = nullptr;
  CAudioPluginModelHolder* m_globalModel = nullptr;
  // A copy of the plug-in's, empty while not connected.
  CGUIConnections m_connections;
  // A reference to the module's model thread from the first operation on.
  mutable CModelThread m_modelThread;
  Core::CCharString m_instanceModelPath;
  Core::CCharString m_sharedModelPath;
  Core::CCharString m_globalModelPath;
  System::CMTEventProvider m_stateChanged;
  System::CMTEventProvider m_undoableChange;
  System::CMTEventProvider m_enabledChanged;
  Core::TCommand<CAudioPluginModel> m_stateChangedListener;
  Core::TCommand<CAudioPluginModel> m_undoableChangeListener;
  Core::TCommand<CAudioPluginModel> m_enabledChangedListener;
  PluginCreationRecord::Hook m_hook;
  // The instance model's state as of its last change (null without one);
  // written on the model thread, read on any.
  mutable System::CCriticalSection m_savedStateLock;
  std::unique_ptr<Serialization::CMemDataObject> m_savedState KORVA_GUARDED_BY(m_savedStateLock);
};

} // namespace Korva::Audio::Plugin
