#pragma once

#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Audio/Plugin/Editor/ISkinModel.h"
#include "Korva/Audio/Plugin/Editor/ISkinModelLoader.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Lifetime/IDestroy.h"
#include "Korva/Runtime/CDynamicObjectsDictionary.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
class IAudioPluginDataPath;
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin::Testing {

// A skin model of the plug-in model tests: one persistent number "value"
// (its default comes from the model file), a name, the calls it received in
// order, and a count of calls that arrived off the thread of its invoker.
class CFakeSkinModel : public AppEngine::ISkinModel
{
public:
  CFakeSkinModel(System::ITimerProvider& timers, System::IThreadInvoker& invoker);
  // Destroys the owned objects first, as they may still listen to the events.
  ~CFakeSkinModel() override;

  const char* GetName() const override;
  DataModel::Objects::ICustomPropertyInitFactory*
  SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory) override;
  void AddOwnedObject(Core::IDestroy* object) override;
  void SetMessageLog(Core::IMessageLog* log) override;
  void EnableAll(bool enable) override;
  bool IsActive() const override;
  void SetActive(bool active) override;
  Core::IEventProvider& GetActiveChangedEvent() override { return m_activeChanged; }
  Core::IEventProvider& GetPersistentValueChangedEvent() override { return m_persistentChanged; }
  Core::IEventProvider& GetUndoableValueChangedEvent() override { return m_undoableChanged; }
  bool Deserialize(const Serialization::IReadDataStream& stream) override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  Runtime::IConstDynamicObjectsDictionary* GetNamedObjects() override { return &objects; }
  System::IThreadInvoker* GetThreadInvoker() override { return &m_invoker; }

  // A persistent change made by the model itself: fires both value events.
  void ChangeValue(int value);
  int GetValue() const { return m_value; }
  void TakeDefaults() { m_value = defaultValue; }

  // Runs work on the model's thread and waits for it.
  template <typename Work>
  void Run(Work work);

  // Filled by the loader.
  std::string name;
  int defaultValue = 0;
  const AppEngine::ISkinModel* firstParent = nullptr;
  const AppEngine::ISkinModel* secondParent = nullptr;
  Core::IMessageLog* logGivenToLoader = nullptr;

  std::vector<std::string> calls;
  DataModel::Objects::ICustomPropertyInitFactory* initFactory = nullptr;
  Core::IMessageLog* log = nullptr;
  System::ITimerProvider& timers;
  Runtime::CDynamicObjectsDictionary objects;

  static std::atomic<int> liveCount;
  static std::atomic<int> offThreadCalls;

private:
  void CheckThread() const;

  System::IThreadInvoker& m_invoker;
  int m_value = 0;
  bool m_active = true;
  std::vector<std::unique_ptr<Core::IDestroy>> m_owned;
  Core::CEventProvider m_activeChanged;
  Core::CEventProvider m_persistentChanged;
  Core::CEventProvider m_undoableChanged;
};

// Reads model files of a tiny line format, one "key value" per line:
//   name <text>      the model's name
//   value <int>      the default of "value"
//   error <text>     logs an error message
//   fail             the file does not parse (the load answers false)
// It records every load it was asked for.
class CFakeSkinModelLoader : public AppEngine::ISkinModelLoader
{
public:
  struct CLoad
  {
    std::string path;
    bool pluginModel;
    // Read from the connections the load was given.
    const IAudioPluginDataPath* dataPath;
    std::string formatName;
    PluginCreationRecord::Hook hook;
  };

  AppEngine::ISkinModel* CreateSkinModel(System::ITimerProvider& timers, System::IThreadInvoker& invoker) override;
  bool LoadPluginModelFile(const char* path, AppEngine::ISkinModel& model, IPluginGUIConnections* connections,
                           Core::IMessageLog* log, AppEngine::ISkinModel* sharedModel,
                           AppEngine::ISkinModel* globalModel, PluginCreationRecord::Hook hook) override;
  bool LoadSharedModelFile(const char* path, AppEngine::ISkinModel& model, IPluginGUIConnections* connections,
                           Core::IMessageLog* log, AppEngine::ISkinModel* firstParent,
                           AppEngine::ISkinModel* secondParent, PluginCreationRecord::Hook hook) override;

  std::vector<CLoad> Loads() const;
  int LoadsOf(const std::string& path) const;

private:
  bool Load(const char* path, AppEngine::ISkinModel& model, IPluginGUIConnections* connections,
            Core::IMessageLog* log, bool pluginModel, PluginCreationRecord::Hook hook);

  mutable std::mutex m_lock;
  std::vector<CLoad> m_loads; // guarded by m_lock
};

// The data paths of the tests: the three model files and the preferences
// folder inside the test's folder; every other path is empty.
class CFakeModelDataPath : public IAudioPluginDataPath
{
public:
  const char* GetModelFilePath() const override { return model.c_str(); }
  const char* GetSharedModelFilePath() const override { return shared.c_str(); }
  const char* GetGlobalModelFilePath() const override { return global.c_str(); }
  const char* GetManualFilePath() const override { return ""; }
  const char* GetAboutFilePath() const override { return ""; }
  const char* GetDefaultSkinFilePath() const override { return ""; }
  const char* GetDataFolder() const override { return ""; }
  const char* GetFactoryPresetsFolder() const override { return ""; }
  const char* GetFactorySkinsFolder() const override { return ""; }
  const char* GetLegalFolder() const override { return ""; }
  const char* GetGlobalPreferencesFilePath() const override { return ""; }
  const char* GetPreferencesFolder() const override { return preferences.c_str(); }
  const char* GetUserDataFolder() const override { return ""; }
  const char* GetUserPresetsFolder() const override { return ""; }
  const char* GetUserSkinsFolder() const override { return ""; }
  const char* GetUserDocumentsFolder() const override { return ""; }
  const char* GetPluginKey() const override { return "Korva_Test_Model"; }

  std::string model, shared, global, preferences;
};

// Writes a model file of the format above.
void WriteModelFile(const std::string& path, const std::string& text);

template <typename Work>
void CFakeSkinModel::Run(Work work)
{
  struct CWork : Core::ICommand
  {
    explicit CWork(Work& w) : work(w) {}
    void Execute() override { work(); }
    Work& work;
  } command(work);
  m_invoker.InvokeAndWait(command, false);
}

} // namespace Korva::Audio::Plugin::Testing
