// The plug-in model side of CAudioPluginInternalsBase: the models load when
// the plug-in connects, their state is the "model" entry of the plug-in
// state, they pause while a state is read, and their changes count as
// changes of the plug-in.
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginModel.h"
#include "Korva/Audio/Plugin/Editor/ISkinModel.h"
#include "Korva/Serialization/DataObjects/CEmptyDataObject.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <thread>

namespace Korva::Audio::Plugin {

namespace {
class CLastModelState : public virtual Serialization::ISerialize
{
public:
  explicit CLastModelState(const CAudioPluginModel& model) : m_model(model) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    return m_model.SerializeLastStateTo(stream);
  }

private:
  const CAudioPluginModel& m_model;
};
} // namespace

void CAudioPluginInternalsBase::BuildPluginModel(const IAudioPluginDataPath* paths)
{
  m_dataPaths = paths;
  m_pluginModel = std::make_unique<CAudioPluginModel>(nullptr);
  m_pluginModel->GetStateChangedEvent().AddListener(&m_modelStateChanged);
  m_pluginModel->GetUndoableChangeEvent().AddListener(&m_modelUndoableChange);
}

void CAudioPluginInternalsBase::ReleasePluginModel()
{
  m_pluginModel->GetStateChangedEvent().RemoveListener(&m_modelStateChanged);
  m_pluginModel->GetUndoableChangeEvent().RemoveListener(&m_modelUndoableChange);
}

void CAudioPluginInternalsBase::SetPluginModelHook(PluginCreationRecord::Hook hook)
{
  m_pluginModel->SetHook(hook);
}

void CAudioPluginInternalsBase::FillGUIConnections(CGUIConnections& connections)
{
  connections.pluginModel = m_pluginModel.get();
  connections.dataPath = m_dataPaths;
  // Present only when the core keeps a state of its own.
  connections.dspStatePropertyFactory = m_hasDSPState ? this : nullptr;
}

// Connecting loads the models (and waits for them); the instance model then
// gives new custom-property values the objects they may reach.
void CAudioPluginInternalsBase::ConnectPluginModel(IPluginGUIConnections* connections)
{
  if (connections == nullptr)
  {
    SetModelObjectProvider(nullptr);
    m_pluginModel->UnloadModels();
    m_pluginModel->Connect(nullptr);
    return;
  }
  m_pluginModel->Connect(connections);
  SetModelObjectProvider(m_pluginModel->GetModel());
}

// Every state change counts itself; the one that finds none running
// suspends the model and the one that leaves none resumes it. Each thread
// suspends before it resumes, so once no change runs the last call made
// was a resume.
void CAudioPluginInternalsBase::SuspendPluginModel()
{
  if (m_modelSuspensions.fetch_add(1, std::memory_order_acq_rel) == 0)
    m_pluginModel->Suspend();
}

void CAudioPluginInternalsBase::ResumePluginModel()
{
  if (m_modelSuspensions.fetch_sub(1, std::memory_order_acq_rel) == 1)
    m_pluginModel->Resume();
}

// A thread inside a state change holds the state lock, which the model's
// thread may be waiting for: it writes the model's state as of its last
// change instead of asking the model thread.
bool CAudioPluginInternalsBase::WriteModelState(Serialization::IWriteDataStream& stream, const char* key) const
{
  if (m_stateChangeOwner.load() == std::this_thread::get_id())
    return stream.WriteObject(key, CLastModelState(*m_pluginModel));
  return stream.WriteObject(key, *m_pluginModel);
}

// Absent from a full document, the model reads an empty object and takes
// the values of a state without it; an incremental one leaves it alone.
void CAudioPluginInternalsBase::ReadModelState(const Serialization::IReadDataStream& stream, const char* key)
{
  if (stream.ReadObject(key, *m_pluginModel) || stream.IsIncremental())
    return;
  const Serialization::CEmptyDataObject empty(false, stream.GetContext());
  m_pluginModel->DeSerializeFrom(empty);
}

} // namespace Korva::Audio::Plugin
