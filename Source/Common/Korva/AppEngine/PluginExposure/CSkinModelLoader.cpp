/*
 * Leads the framework's calls, which know models only by interface, to the builders that need
 * CSkinModel. Both loads cast the target model, let Usable refuse missing arguments, and only then
 * turn the pointers into the references that LoadPluginModel and LoadSharedPluginModel take.
 */
#include "Korva/AppEngine/PluginExposure/CSkinModelLoader.h"

#include "Korva/AppEngine/PluginExposure/PluginModelLoading.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Core/IMessageLog.h"

namespace Korva::AppEngine {
namespace {
// Gives null for a null pointer and for a model of another class alike. A foreign target therefore
// fails the load, while a foreign model to share is passed on as null and simply left out.
CSkinModel* Ours(ISkinModel* model)
{
  return dynamic_cast<CSkinModel*>(model);
}

// The arguments every load needs; false (with a message when it can) when
// one is missing or the model is not one of ours.
bool Usable(CSkinModel* model, Audio::Plugin::IPluginGUIConnections* connections, Core::IMessageLog* log,
            const char* path)
{
  if (model != nullptr && connections != nullptr && log != nullptr && path != nullptr)
    return true;
  // The log may itself be the missing argument, so it is tested again before the message.
  if (log != nullptr)
    log->AddMessage(Core::IMessageLog::kError, "Model file not loaded: no plug-in or no model of the skin engine", 0);
  return false;
}
} // namespace

ISkinModel* CSkinModelLoader::CreateSkinModel(System::ITimerProvider& timers, System::IThreadInvoker& invoker)
{
  // The caller gets the new model as a bare pointer; the loader keeps none.
  return new CSkinModel(&timers, &invoker, nullptr, nullptr);
}

bool CSkinModelLoader::LoadPluginModelFile(const char* path, ISkinModel& model,
                                           Audio::Plugin::IPluginGUIConnections* connections, Core::IMessageLog* log,
                                           ISkinModel* sharedModel, ISkinModel* globalModel,
                                           Audio::Plugin::PluginCreationRecord::Hook hook)
{
  CSkinModel* target = Ours(&model);
  // Has to come before the call below, which dereferences all three pointers.
  if (!Usable(target, connections, log, path))
    return false;
  return LoadPluginModel(path, *target, *connections, *log, Ours(sharedModel), Ours(globalModel), hook);
}

bool CSkinModelLoader::LoadSharedModelFile(const char* path, ISkinModel& model,
                                           Audio::Plugin::IPluginGUIConnections* connections, Core::IMessageLog* log,
                                           ISkinModel* firstParent, ISkinModel* secondParent,
                                           Audio::Plugin::PluginCreationRecord::Hook hook)
{
  CSkinModel* target = Ours(&model);
  if (!Usable(target, connections, log, path))
    return false;
  return LoadSharedPluginModel(path, *target, *connections, *log, Ours(firstParent), Ours(secondParent), hook);
}

} // namespace Korva::AppEngine
