/*
 * Implements a skin model that records what is done to it, and a loader that fills one from a
 * small text file. A load first stores its request under a mutex, then parses the file into the
 * model, and ends by making the parsed default the current value. The model methods defined here
 * compare the running thread with the invoker's and count mismatches without stopping the call.
 * The mutex covers the loader's list only, not the model's state.
 */
#include "CFakeSkinModel.h"

#include "Korva/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <fstream>
#include <sstream>

namespace Korva::Audio::Plugin::Testing {

// Both counters are shared by all models and are not reset in this file, so a test has to compare
// them with their earlier values.
std::atomic<int> CFakeSkinModel::liveCount{0};
std::atomic<int> CFakeSkinModel::offThreadCalls{0};

CFakeSkinModel::CFakeSkinModel(System::ITimerProvider& timerProvider, System::IThreadInvoker& invoker)
    : timers(timerProvider), m_invoker(invoker)
{
  ++liveCount;
  CheckThread();
}

CFakeSkinModel::~CFakeSkinModel()
{
  CheckThread();
  // Emptied here because the event providers are declared after m_owned and would otherwise be
  // destroyed before it. Popping from the back destroys the last added object first.
  while (!m_owned.empty())
    m_owned.pop_back();
  --liveCount;
}

void CFakeSkinModel::CheckThread() const
{
  if (!m_invoker.IsCurrentThread())
    ++offThreadCalls;
}

const char* CFakeSkinModel::GetName() const
{
  CheckThread();
  return name.c_str();
}

DataModel::Objects::ICustomPropertyInitFactory*
CFakeSkinModel::SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory)
{
  CheckThread();
  auto* previous = initFactory;
  initFactory = factory;
  return previous;
}

void CFakeSkinModel::AddOwnedObject(Core::IDestroy* object)
{
  CheckThread();
  m_owned.emplace_back(object);
}

void CFakeSkinModel::SetMessageLog(Core::IMessageLog* messageLog)
{
  CheckThread();
  log = messageLog;
}

void CFakeSkinModel::EnableAll(bool enable)
{
  CheckThread();
  calls.push_back(enable ? "EnableAll(true)" : "EnableAll(false)");
}

bool CFakeSkinModel::IsActive() const
{
  CheckThread();
  return m_active;
}

void CFakeSkinModel::SetActive(bool active)
{
  CheckThread();
  // Recorded before the comparison: on a new model, which starts active, SetActive(true) appears
  // in calls but raises no event.
  calls.push_back(active ? "SetActive(true)" : "SetActive(false)");
  if (active == m_active)
    return;
  m_active = active;
  m_activeChanged.Notify();
}

bool CFakeSkinModel::Deserialize(const Serialization::IReadDataStream& stream)
{
  CheckThread();
  calls.push_back("Deserialize");
  // Only a full stream without "value" brings back the default. With a default of 5 and a current
  // value of 9, such a stream gives 5, while an incremental one skips the reset.
  if (!stream.ReadInt("value", m_value) && !stream.IsIncremental())
    m_value = defaultValue;
  return true;
}

bool CFakeSkinModel::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  CheckThread();
  return stream.WriteInt("value", m_value);
}

bool CFakeSkinModel::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  CheckThread();
  return stream.ReadInt("value", m_value);
}

void CFakeSkinModel::ChangeValue(int value)
{
  CheckThread();
  m_value = value;
  m_persistentChanged.Notify();
  m_undoableChanged.Notify();
}

AppEngine::ISkinModel* CFakeSkinModelLoader::CreateSkinModel(System::ITimerProvider& timers,
                                                            System::IThreadInvoker& invoker)
{
  return new CFakeSkinModel(timers, invoker);
}

bool CFakeSkinModelLoader::LoadPluginModelFile(const char* path, AppEngine::ISkinModel& model,
                                               IPluginGUIConnections* connections, Core::IMessageLog* log,
                                               AppEngine::ISkinModel* sharedModel, AppEngine::ISkinModel* globalModel,
                                               PluginCreationRecord::Hook hook)
{
  // Throws std::bad_cast for any other kind of model, before the load is recorded.
  auto& fake = dynamic_cast<CFakeSkinModel&>(model);
  fake.firstParent = sharedModel;
  fake.secondParent = globalModel;
  return Load(path, model, connections, log, /*pluginModel=*/true, hook);
}

bool CFakeSkinModelLoader::LoadSharedModelFile(const char* path, AppEngine::ISkinModel& model,
                                               IPluginGUIConnections* connections, Core::IMessageLog* log,
                                               AppEngine::ISkinModel* firstParent,
                                               AppEngine::ISkinModel* secondParent, PluginCreationRecord::Hook hook)
{
  auto& fake = dynamic_cast<CFakeSkinModel&>(model);
  fake.firstParent = firstParent;
  fake.secondParent = secondParent;
  return Load(path, model, connections, log, /*pluginModel=*/false, hook);
}

bool CFakeSkinModelLoader::Load(const char* path, AppEngine::ISkinModel& model, IPluginGUIConnections* connections,
                                Core::IMessageLog* log, bool pluginModel, PluginCreationRecord::Hook hook)
{
  {
    const char* format = connections != nullptr ? connections->GetFormatName() : nullptr;
    // Held only for the append, so other threads can query the loads while the file is parsed.
    std::lock_guard<std::mutex> guard(m_lock);
    m_loads.push_back({path, pluginModel, connections != nullptr ? connections->GetDataPath() : nullptr,
                       format != nullptr ? format : "", hook});
  }
  auto& fake = dynamic_cast<CFakeSkinModel&>(model);
  fake.logGivenToLoader = log;
  // A file that cannot be opened yields no lines: the load still answers true, and the name and
  // default stay as they were.
  std::ifstream file(path);
  std::string line;
  bool parsed = true;
  while (std::getline(file, line))
  {
    std::istringstream words(line);
    std::string key;
    words >> key;
    std::string rest;
    // Takes the remaining line with its inner spaces, so "name My Synth" gives "My Synth". A key
    // alone, such as "fail", leaves rest empty.
    std::getline(words >> std::ws, rest);
    if (key == "name")
      fake.name = rest;
    else if (key == "value")
      fake.defaultValue = std::stoi(rest);
    else if (key == "error" && log != nullptr)
      log->AddMessage(Core::IMessageLog::kError, rest.c_str(), 0);
    else if (key == "fail")
      parsed = false;
  }
  // Runs after a "fail" line too, as that line only changes the answer and does not end the loop.
  fake.TakeDefaults();
  return parsed;
}

std::vector<CFakeSkinModelLoader::CLoad> CFakeSkinModelLoader::Loads() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_loads;
}

int CFakeSkinModelLoader::LoadsOf(const std::string& path) const
{
  std::lock_guard<std::mutex> guard(m_lock);
  int count = 0;
  for (const CLoad& load : m_loads)
    count += load.path == path ? 1 : 0;
  return count;
}

void WriteModelFile(const std::string& path, const std::string& text)
{
  // The temporary stream closes at the end of the statement, so the file is complete when the
  // function returns.
  std::ofstream(path) << text;
}

} // namespace Korva::Audio::Plugin::Testing
