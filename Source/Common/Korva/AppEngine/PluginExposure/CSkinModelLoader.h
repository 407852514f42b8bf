#pragma once

#include "Korva/Audio/Plugin/Editor/ISkinModelLoader.h"

namespace Korva::AppEngine {

// The skin-model subsystem's loader for the plug-in framework: its models
// are CSkinModel objects, its files are built by LoadPluginModel and
// LoadSharedPluginModel. A model it did not make, or a call without
// connections or log, loads nothing and answers false (reported to the log
// when there is one). Stateless; install one per process
// (SetSkinModelLoader) and keep it while plug-ins live.
class CSkinModelLoader : public ISkinModelLoader
{
public:
  ISkinModel* CreateSkinModel(System::ITimerProvider& timers, System::IThreadInvoker& invoker) override;
  bool LoadPluginModelFile(const char* path, ISkinModel& model, Audio::Plugin::IPluginGUIConnections* connections,
                           Core::IMessageLog* log, ISkinModel* sharedModel, ISkinModel* globalModel,
                           Audio::Plugin::PluginCreationRecord::Hook hook) override;
  bool LoadSharedModelFile(const char* path, ISkinModel& model, Audio::Plugin::IPluginGUIConnections* connections,
                           Core::IMessageLog* log, ISkinModel* firstParent, ISkinModel* secondParent,
                           Audio::Plugin::PluginCreationRecord::Hook hook) override;
};

} // namespace Korva::AppEngine
