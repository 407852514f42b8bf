#pragma once

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::System {
class IThreadInvoker;
class ITimerProvider;
} // namespace Korva::System

namespace Korva::Audio::Plugin {
class IPluginGUIConnections;
} // namespace Korva::Audio::Plugin

namespace Korva::AppEngine {

class ISkinModel;

// Makes skin models and fills them from TESSL model files. The skin-model
// subsystem installs one per process (SetSkinModelLoader) before any plug-in
// connects; without one no model loads, as for a missing file, and plug-ins
// work without their models.
class ISkinModelLoader
{
public:
  // A new empty model, owned by the caller: its timers run on timers and its
  // thread-bound work goes through invoker. Both outlive the model.
  virtual ISkinModel* CreateSkinModel(System::ITimerProvider& timers, System::IThreadInvoker& invoker) = 0;

  // Defines the plug-in's preprocessor variables from the connections, calls
  // the hook (when given) with the skin model factory and the path, parses
  // the file into the model reporting to log, exposes the plug-in's objects
  // to it, lets it reach the objects of the shared and the global model
  // (either may be null) and builds it. False when the file does not parse.
  virtual bool LoadPluginModelFile(const char* path, ISkinModel& model,
                                   Audio::Plugin::IPluginGUIConnections* connections, Core::IMessageLog* log,
                                   ISkinModel* sharedModel, ISkinModel* globalModel,
                                   Audio::Plugin::PluginCreationRecord::Hook hook) = 0;

  // As LoadPluginModelFile without exposing the plug-in's objects; the
  // parents given (either may be null) become models whose objects the
  // loaded one can reach.
  virtual bool LoadSharedModelFile(const char* path, ISkinModel& model,
                                   Audio::Plugin::IPluginGUIConnections* connections, Core::IMessageLog* log,
                                   ISkinModel* firstParent, ISkinModel* secondParent,
                                   Audio::Plugin::PluginCreationRecord::Hook hook) = 0;

  virtual ~ISkinModelLoader() = default;
};

// The process's loader (not owned; null uninstalls). Install it before the
// first plug-in connects and keep it until the last one is gone.
void SetSkinModelLoader(ISkinModelLoader* loader);
ISkinModelLoader* GetSkinModelLoader();

} // namespace Korva::AppEngine
