#include "Korva/Audio/Plugin/Internals/CAudioPluginModel.h"

#include "Korva/Audio/Plugin/Internals/CAudioPluginModelHolder.h"
#include "Korva/Audio/Plugin/State/CGlobalModelAutoLoadSaveUtility.h"
#include "Korva/Audio/Plugin/Internals/CSharedAudioPluginModelCustomPropertyInitFactory.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Audio/Plugin/Editor/ISkinModel.h"
#include "Korva/Audio/Plugin/Editor/ISkinModelLoader.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/Serialization/DataObjects/CEmptyDataObject.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <string>
#include <utility>

namespace Korva::Audio::Plugin {
namespace {
constexpr const char* kUnnamedModelKey = "model";

template <typename Work>
class TWorkCommand : public virtual Core::ICommand
{
public:
  explicit TWorkCommand(Work& work) : m_work(work) {}
  void Execute() override { m_work(); }

private:
  Work& m_work;
};

const char* GetObjectName(const AppEngine::ISkinModel& model)
{
  const char* name = model.GetName();
  return name != nullptr && name[0] != '\0' ? name : kUnnamedModelKey;
}

bool HasErrors(const CoreUtilities::CMemMessageLog& log)
{
  return log.GetMessageCount(Core::IMessageLog::kError) > 0;
}

bool IsLoadableFile(const Core::CCharString& path)
{
  return !path.IsEmpty() && System::FileExists(path.GetString());
}

// Gives a model the initialiser of its custom-property values; the model
// owns it.
void InstallCustomPropertyInitFactory(AppEngine::ISkinModel& model, IModelObjectProvider* objectProvider)
{
  auto* factory = new CSharedAudioPluginModelCustomPropertyInitFactory(objectProvider);
  model.SetCustomPropertyInitFactory(factory);
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CSharedAudioPluginModelCustomPropertyInitFactory>(factory));
}

// Takes a shared entry back: the last user pauses the model, drops its
// pending work and destroys it.
void ReleaseSharedEntry(const Core::CCharString& path)
{
  const std::string key = path.GetString();
  CSharedModelEntry* entry = CSharedModelEntries::Find(key);
  if (entry == nullptr)
    return;
  std::unique_ptr<CSharedModelEntry> removed;
  if (entry->refCount == 1)
  {
    entry->holder->Shutdown();
    removed = CSharedModelEntries::Remove(key);
  }
  --entry->refCount;
  entry->event.Notify();
}

// Finds the loaded entry of path and counts one more user; null when none.
CAudioPluginModelHolder* AcquireSharedEntry(const Core::CCharString& path)
{
  CSharedModelEntry* entry = CSharedModelEntries::Find(path.GetString());
  if (entry == nullptr)
    return nullptr;
  ++entry->refCount;
  entry->event.Notify();
  return entry->holder.get();
}
} // namespace

CAudioPluginModel::CAudioPluginModel(PluginCreationRecord::Hook hook)
    : m_stateChangedListener(this, &CAudioPluginModel::OnStateChanged),
      m_undoableChangeListener(this, &CAudioPluginModel::OnUndoableChange),
      m_enabledChangedListener(this, &CAudioPluginModel::OnEnabledChanged),
      m_hook(hook)
{}

CAudioPluginModel::~CAudioPluginModel()
{
  // Nothing can be loaded before the first operation made the thread.
  if (!m_modelThread.HasInstance())
    return;
  RunOnModelThread([this] {
    UnloadInstanceModel();
    UnloadSharedModel();
    UnloadGlobalModel();
  });
}

template <typename Work>
void CAudioPluginModel::RunOnModelThread(Work&& work) const
{
  TWorkCommand<std::remove_reference_t<Work>> command(work);
  GetModelThread().InvokeAndWait(command, false);
}

bool CAudioPluginModel::IsEnabled() const
{
  bool enabled = true;
  RunOnModelThread([this, &enabled] {
    if (m_instanceModel != nullptr)
      enabled = m_instanceModel->GetModel().IsActive();
  });
  return enabled;
}

void CAudioPluginModel::SetEnabled(bool enabled)
{
  RunOnModelThread([this, enabled] {
    if (m_instanceModel != nullptr)
      m_instanceModel->GetModel().SetActive(enabled);
  });
}

template <typename Holder>
AppEngine::ISkinModel* CAudioPluginModel::ReadModel(const Holder& holder) const
{
  AppEngine::ISkinModel* model = nullptr;
  RunOnModelThread([&holder, &model] {
    if (holder != nullptr)
      model = &holder->GetModel();
  });
  return model;
}

const AppEngine::ISkinModel* CAudioPluginModel::GetModel() const
{
  return ReadModel(m_instanceModel);
}

AppEngine::ISkinModel* CAudioPluginModel::GetModel()
{
  return ReadModel(m_instanceModel);
}

const AppEngine::ISkinModel* CAudioPluginModel::GetSharedModel() const
{
  return ReadModel(m_sharedModel);
}

AppEngine::ISkinModel* CAudioPluginModel::GetSharedModel()
{
  return ReadModel(m_sharedModel);
}

const AppEngine::ISkinModel* CAudioPluginModel::GetGlobalModel() const
{
  return ReadModel(m_globalModel);
}

AppEngine::ISkinModel* CAudioPluginModel::GetGlobalModel()
{
  return ReadModel(m_globalModel);
}

bool CAudioPluginModel::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  RunOnModelThread([this, &stream] { WriteInstanceModel(stream); });
  return true;
}

void CAudioPluginModel::WriteInstanceModel(Serialization::IWriteDataStream& stream) const
{
  if (m_instanceModel == nullptr)
    return;
  const AppEngine::ISkinModel& model = m_instanceModel->GetModel();
  stream.WriteObject(GetObjectName(model), model);
}

// On the model thread, after each change of the instance model's state.
void CAudioPluginModel::RefreshSavedState()
{
  std::unique_ptr<Serialization::CMemDataObject> saved;
  if (m_instanceModel != nullptr)
  {
    saved = std::make_unique<Serialization::CMemDataObject>();
    WriteInstanceModel(*saved);
  }
  const Core::CScopedLock guard(m_savedStateLock);
  m_savedState = std::move(saved);
}

bool CAudioPluginModel::SerializeLastStateTo(Serialization::IWriteDataStream& stream) const
{
  const Core::CScopedLock guard(m_savedStateLock);
  return m_savedState == nullptr || m_savedState->WriteTo(stream);
}

bool CAudioPluginModel::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  RunOnModelThread([this, &stream] {
    ReadInstanceModel(stream);
    RefreshSavedState();
  });
  return true;
}

void CAudioPluginModel::ReadInstanceModel(const Serialization::IReadDataStream& stream)
{
  if (m_instanceModel == nullptr)
    return;
  AppEngine::ISkinModel& model = m_instanceModel->GetModel();
  if (stream.ReadObject(GetObjectName(model), model) || stream.IsIncremental())
    return;
  // A complete state without the model's values: the model takes those of
  // a state that holds none of its objects.
  const Serialization::CEmptyDataObject empty(/*incremental=*/false, stream.GetContext());
  model.Deserialize(empty);
}

Core::CCharString CAudioPluginModel::ReadModelFilePath(EModelFile file) const
{
  const IAudioPluginDataPath* dataPath = m_connections.dataPath;
  if (dataPath == nullptr)
    return Core::CCharString("");
  switch (file)
  {
  case EModelFile::kInstance:
    return Core::CCharString(dataPath->GetModelFilePath());
  case EModelFile::kShared:
    return Core::CCharString(dataPath->GetSharedModelFilePath());
  case EModelFile::kGlobal:
    return Core::CCharString(dataPath->GetGlobalModelFilePath());
  }
  return Core::CCharString("");
}

void CAudioPluginModel::CopyModelFilePath(EModelFile file, Core::CCharString& path) const
{
  RunOnModelThread([this, file, &path] { path = ReadModelFilePath(file); });
}

void CAudioPluginModel::GetModelFilePath(Core::CCharString& path) const
{
  CopyModelFilePath(EModelFile::kInstance, path);
}

void CAudioPluginModel::GetSharedModelFilePath(Core::CCharString& path) const
{
  CopyModelFilePath(EModelFile::kShared, path);
}

void CAudioPluginModel::GetGlobalModelFilePath(Core::CCharString& path) const
{
  CopyModelFilePath(EModelFile::kGlobal, path);
}

void CAudioPluginModel::Connect(IPluginGUIConnections* connections)
{
  RunOnModelThread([this, connections] {
    m_connections.CopyFrom(connections);
    if (connections != nullptr)
    {
      LoadGlobalModel();
      LoadSharedModel();
      LoadInstanceModel();
      return;
    }
    UnloadInstanceModel();
    UnloadSharedModel();
    UnloadGlobalModel();
  });
}

void CAudioPluginModel::UnloadModels()
{
  RunOnModelThread([this] {
    UnloadInstanceModel();
    UnloadSharedModel();
  });
}

void CAudioPluginModel::Suspend()
{
  RunOnModelThread([this] {
    if (m_instanceModel == nullptr)
      return;
    AppEngine::ISkinModel& model = m_instanceModel->GetModel();
    model.SetActive(false);
    model.EnableAll(false);
  });
}

void CAudioPluginModel::Resume()
{
  RunOnModelThread([this] {
    if (m_instanceModel == nullptr)
      return;
    AppEngine::ISkinModel& model = m_instanceModel->GetModel();
    model.EnableAll(true);
    model.SetActive(true);
  });
}

void CAudioPluginModel::ResetModelTimers()
{
  GetModelThread().GetTimerSerializer().ResetElapsedTimes();
}

std::unique_ptr<CSharedModelEntry> CAudioPluginModel::LoadSharedEntry(AppEngine::ISkinModelLoader& loader,
                                                                      const Core::CCharString& path, EShared kind)
{
  auto entry = std::make_unique<CSharedModelEntry>();
  entry->holder = CAudioPluginModelHolder::Create(loader, GetModelThread());
  if (entry->holder == nullptr)
    return nullptr;
  AppEngine::ISkinModel& model = entry->holder->GetModel();
  // The global model reaches its own objects; the shared model reaches the
  // global model's, when there is one.
  AppEngine::ISkinModel* globalModel = m_globalModel != nullptr ? &m_globalModel->GetModel() : nullptr;
  const bool isGlobal = kind == EShared::kGlobalModel;
  InstallCustomPropertyInitFactory(model, isGlobal ? &model : globalModel);
  CoreUtilities::CMemMessageLog log;
  model.SetMessageLog(&log);
  const bool loaded = loader.LoadSharedModelFile(path.GetString(), model, &m_connections, &log,
                                                 isGlobal ? nullptr : globalModel, nullptr, m_hook);
  ResetModelTimers();
  model.SetMessageLog(nullptr);
  // Only the messages decide for a shared model: one that logs no error is
  // used.
  if (HasErrors(log) || (isGlobal && !loaded))
  {
    // A model that is not used is not reported either.
    entry->holder->Shutdown();
    --entry->refCount;
    entry->event.Notify();
    return nullptr;
  }
  return entry;
}

void CAudioPluginModel::LoadGlobalModel()
{
  if (m_globalModel != nullptr)
    return;
  const Core::CCharString path = ReadModelFilePath(EModelFile::kGlobal);
  AppEngine::ISkinModelLoader* loader = AppEngine::GetSkinModelLoader();
  if (!IsLoadableFile(path) || loader == nullptr)
    return;
  m_globalModelPath = path;
  if ((m_globalModel = AcquireSharedEntry(path)) != nullptr)
    return;
  std::unique_ptr<CSharedModelEntry> entry =
      LoadSharedEntry(*loader, path, EShared::kGlobalModel);
  if (entry == nullptr)
  {
    m_globalModelPath.Clear();
    return;
  }
  m_globalModel = entry->holder.get();
  CSharedModelEntries::Insert(path.GetString(), std::move(entry));
  StartGlobalModelAutoSave(m_globalModel->GetModel());
}

void CAudioPluginModel::StartGlobalModelAutoSave(AppEngine::ISkinModel& model)
{
  const IAudioPluginDataPath* dataPath = m_connections.dataPath;
  Core::CCharString folder(dataPath != nullptr ? dataPath->GetPreferencesFolder() : "");
  if (folder.IsEmpty())
    return;
  System::CreateFolderRecursive(folder.GetString());
  Core::CCharString name;
  const char* modelName = model.GetName();
  if (modelName != nullptr && modelName[0] != '\0')
    name = modelName;
  else
    name.AttachBuffer(System::GetFileName(m_globalModelPath));
  // The name comes from the model file: it names a file in the folder, never
  // a path leading elsewhere.
  System::ReplaceInvalidFileNameChars(name.GetBuffer(), '_');
  name.Append(".xml");
  Core::CCharString file = folder;
  System::AppendPathElement(file, name.GetString());
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CGlobalModelAutoLoadSaveUtility>(
      new CGlobalModelAutoLoadSaveUtility(model, file.GetString())));
}

void CAudioPluginModel::LoadSharedModel()
{
  if (m_sharedModel != nullptr)
    return;
  const Core::CCharString path = ReadModelFilePath(EModelFile::kShared);
  AppEngine::ISkinModelLoader* loader = AppEngine::GetSkinModelLoader();
  if (!IsLoadableFile(path) || loader == nullptr)
    return;
  m_sharedModelPath = path;
  m_sharedModel = AcquireSharedEntry(path);
  if (m_sharedModel == nullptr)
  {
    std::unique_ptr<CSharedModelEntry> entry = LoadSharedEntry(*loader, path, EShared::kSharedModel);
    if (entry == nullptr)
    {
      m_sharedModelPath.Clear();
      return;
    }
    m_sharedModel = entry->holder.get();
    CSharedModelEntries::Insert(path.GetString(), std::move(entry));
  }
  AppEngine::ISkinModel& model = m_sharedModel->GetModel();
  model.GetPersistentValueChangedEvent().AddListener(m_stateChangedListener);
  model.GetUndoableValueChangedEvent().AddListener(m_undoableChangeListener);
}

void CAudioPluginModel::LoadInstanceModel()
{
  if (m_instanceModel != nullptr)
    UnloadInstanceModel();
  const Core::CCharString path = ReadModelFilePath(EModelFile::kInstance);
  AppEngine::ISkinModelLoader* loader = AppEngine::GetSkinModelLoader();
  if (!IsLoadableFile(path) || loader == nullptr)
    return;
  std::unique_ptr<CAudioPluginModelHolder> holder = CAudioPluginModelHolder::Create(*loader, GetModelThread());
  if (holder == nullptr)
    return;
  m_instanceModelPath = path;
  AppEngine::ISkinModel& model = holder->GetModel();
  CoreUtilities::CMemMessageLog log;
  model.SetMessageLog(&log);
  loader->LoadPluginModelFile(path.GetString(), model, &m_connections, &log,
                              m_sharedModel != nullptr ? &m_sharedModel->GetModel() : nullptr,
                              m_globalModel != nullptr ? &m_globalModel->GetModel() : nullptr, m_hook);
  ResetModelTimers();
  model.SetMessageLog(nullptr);
  if (HasErrors(log))
  {
    holder->Shutdown();
    m_instanceModelPath.Clear();
    return;
  }
  model.GetUndoableValueChangedEvent().AddListener(m_undoableChangeListener);
  model.GetPersistentValueChangedEvent().AddListener(m_stateChangedListener);
  model.GetActiveChangedEvent().AddListener(m_enabledChangedListener);
  m_instanceModel = std::move(holder);
  RefreshSavedState();
}

void CAudioPluginModel::UnloadInstanceModel()
{
  if (m_instanceModel == nullptr)
    return;
  AppEngine::ISkinModel& model = m_instanceModel->GetModel();
  m_instanceModel->Shutdown();
  model.GetUndoableValueChangedEvent().RemoveListener(&m_undoableChangeListener);
  model.GetPersistentValueChangedEvent().RemoveListener(&m_stateChangedListener);
  model.GetActiveChangedEvent().RemoveListener(&m_enabledChangedListener);
  m_instanceModel.reset();
  m_instanceModelPath.Clear();
  RefreshSavedState();
}

void CAudioPluginModel::UnloadSharedModel()
{
  if (m_sharedModel == nullptr)
    return;
  AppEngine::ISkinModel& model = m_sharedModel->GetModel();
  model.GetPersistentValueChangedEvent().RemoveListener(&m_stateChangedListener);
  model.GetUndoableValueChangedEvent().RemoveListener(&m_undoableChangeListener);
  m_sharedModel = nullptr;
  ReleaseSharedEntry(m_sharedModelPath);
  m_sharedModelPath.Clear();
}

void CAudioPluginModel::UnloadGlobalModel()
{
  if (m_globalModel == nullptr)
    return;
  m_globalModel = nullptr;
  ReleaseSharedEntry(m_globalModelPath);
  m_globalModelPath.Clear();
}

} // namespace Korva::Audio::Plugin
