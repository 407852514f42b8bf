#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/System/Invokers/CCancellableThreadInvoker.h"

#include <memory>
#include <string>

namespace Korva::AppEngine {
class ISkinModel;
class ISkinModelLoader;
} // namespace Korva::AppEngine

namespace Korva::System {
class CMessageLoop;
} // namespace Korva::System

namespace Korva::Audio::Plugin {

// One loaded model of a plug-in: a skin model whose timers run on the model
// thread's timer serializer and whose thread-bound work goes through an
// invoker of its own, forwarding to the model thread, so that its pending
// work can be cancelled before it goes. Made, used and destroyed on the model
// thread only.
class CAudioPluginModelHolder
{
public:
  // Null when the loader makes no model.
  static std::unique_ptr<CAudioPluginModelHolder> Create(AppEngine::ISkinModelLoader& loader,
                                                         System::CMessageLoop& modelThread);
  // Destroys the model before the invoker it runs its work through.
  ~CAudioPluginModelHolder();

  CAudioPluginModelHolder(const CAudioPluginModelHolder&) = delete;
  CAudioPluginModelHolder& operator=(const CAudioPluginModelHolder&) = delete;

  AppEngine::ISkinModel& GetModel() const { return *m_model; }

  // Pauses the model and drops the work it still has queued, so that nothing
  // of it runs once it is destroyed.
  void Shutdown();

private:
  explicit CAudioPluginModelHolder(System::CMessageLoop& modelThread);

  System::CCancellableThreadInvoker m_invoker;
  std::unique_ptr<AppEngine::ISkinModel> m_model;
};

// A shared or global model, one per model file for all plug-ins of the
// module; the last plug-in to let it go destroys it. Its event fires on every
// change of the count.
struct CSharedModelEntry
{
  Core::CEventProvider event;
  std::unique_ptr<CAudioPluginModelHolder> holder;
  int refCount = 1;
};

// The module's shared entries by model file path. Touched only on the model
// thread, so it needs no lock.
class CSharedModelEntries
{
public:
  static CSharedModelEntry* Find(const std::string& path);
  static void Insert(const std::string& path, std::unique_ptr<CSharedModelEntry> entry);
  // Takes the entry out of the map; null when it was not there.
  static std::unique_ptr<CSharedModelEntry> Remove(const std::string& path);
};

} // namespace Korva::Audio::Plugin
