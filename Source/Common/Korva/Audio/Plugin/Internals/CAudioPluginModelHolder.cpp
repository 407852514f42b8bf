/*
 * Builds model holders, shuts them down, and keeps the module's map from model file path to shared
 * entry. A holder and its model are made together in Create, and Shutdown silences the pair while
 * both still exist. The map functions leave refCount alone: Find lends a pointer, Insert takes
 * ownership and Remove gives it back, so counting is up to the caller.
 */
#include "Korva/Audio/Plugin/Internals/CAudioPluginModelHolder.h"

#include "Korva/Audio/Plugin/Editor/ISkinModel.h"
#include "Korva/Audio/Plugin/Editor/ISkinModelLoader.h"
#include "Korva/System/Threads/CMessageLoop.h"

#include <unordered_map>

namespace Korva::Audio::Plugin {
namespace {
using CEntriesMap = std::unordered_map<std::string, std::unique_ptr<CSharedModelEntry>>;

// Built empty when the module loads and freed when it unloads; by then every
// plug-in has let its entries go.
CEntriesMap& GetEntriesMap()
{
  static CEntriesMap entries = [] {
    CEntriesMap map;
    map.max_load_factor(1.0f);
    return map;
  }();
  return entries;
}

// Module load builds the map, so that the first plug-in's model thread never
// races another thread's first use.
[[maybe_unused]] const CEntriesMap& g_entriesAtLoad = GetEntriesMap();
} // namespace

std::unique_ptr<CAudioPluginModelHolder> CAudioPluginModelHolder::Create(AppEngine::ISkinModelLoader& loader,
                                                                        System::CMessageLoop& modelThread)
{
  // The holder comes first because the model is given a reference to its m_invoker, which must
  // stay at one address for the model's whole life.
  std::unique_ptr<CAudioPluginModelHolder> holder(new CAudioPluginModelHolder(modelThread));
  holder->m_model.reset(loader.CreateSkinModel(modelThread.GetTimerSerializer(), holder->m_invoker));
  if (holder->m_model == nullptr)
    return nullptr;
  return holder;
}

CAudioPluginModelHolder::CAudioPluginModelHolder(System::CMessageLoop& modelThread) : m_invoker(&modelThread) {}

CAudioPluginModelHolder::~CAudioPluginModelHolder()
{
  m_model.reset();
}

void CAudioPluginModelHolder::Shutdown()
{
  // The invoker is disabled before the cancel, so that no new work can queue up behind it.
  m_model->SetActive(false);
  m_invoker.SetEnabled(false);
  m_invoker.CancelAll();
}

CSharedModelEntry* CSharedModelEntries::Find(const std::string& path)
{
  CEntriesMap& entries = GetEntriesMap();
  const auto found = entries.find(path);
  return found != entries.end() ? found->second.get() : nullptr;
}

void CSharedModelEntries::Insert(const std::string& path, std::unique_ptr<CSharedModelEntry> entry)
{
  // An entry already under this path is destroyed here, and pointers Find gave out for it with it.
  GetEntriesMap()[path] = std::move(entry);
}

std::unique_ptr<CSharedModelEntry> CSharedModelEntries::Remove(const std::string& path)
{
  CEntriesMap& entries = GetEntriesMap();
  const auto found = entries.find(path);
  if (found == entries.end())
    return nullptr;
  // Moved out first, since erase destroys whatever the map still owns.
  std::unique_ptr<CSharedModelEntry> entry = std::move(found->second);
  entries.erase(found);
  return entry;
}

} // namespace Korva::Audio::Plugin
