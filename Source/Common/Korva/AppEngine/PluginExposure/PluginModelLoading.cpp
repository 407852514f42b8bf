/*
 * Builds a skin model from its file in two passes, with the exposing of objects in between.
 * LoadModelFile holds the fixed order, and the two public functions differ only in the callable
 * they give it for the middle step. The pre-pass has to come first because it fills the model's
 * exposure, which the middle step uses as its filter.
 */
#include "Korva/AppEngine/PluginExposure/PluginModelLoading.h"

#include "Korva/AppEngine/PluginExposure/PluginObjectsExposure.h"
#include "Korva/AppEngine/PluginExposure/PluginVariables.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/ModelSharing.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/IConstValueIterator.h"

#include <memory>

namespace Korva::AppEngine {
namespace {
void DefineVariables(Audio::Plugin::IPluginGUIConnections& connections, CSkinModelFactory& factory)
{
  Containers::CNamedAttributes variables;
  DefinePluginVariables(connections, variables);
  // The iterator is created for the caller, so the pointer frees it; without one no variable is
  // set.
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(variables.CreateNamesIterator());
  if (names == nullptr)
    return;
  for (names->Start(); !names->IsDone(); names->Next())
    if (const char* name = names->GetCurrent())
      factory.SetVariable(name, variables.GetValue(name));
}

// Steps shared by both builds: variables, hook, pre-pass; then between the
// passes whatever exposes (the plug-in's objects and the models to share),
// then the real pass.
template <class BetweenPasses>
bool LoadModelFile(const char* path, CSkinModel& model, Audio::Plugin::IPluginGUIConnections& connections,
                   Core::IMessageLog& log, Audio::Plugin::PluginCreationRecord::Hook prepare,
                   BetweenPasses betweenPasses)
{
  // The factory is given the parser's address, so the parser is declared first and destroyed last.
  CSkinParser parser(&log);
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  DefineVariables(connections, factory);
  // The hook finds the plug-in variables already set and runs before anything of the file is read.
  if (prepare != nullptr)
    prepare(&factory, path);
  if (!factory.PreParseModel(path))
    return false;
  betweenPasses();
  return factory.ParseModel(path, /*runPrePass=*/true);
}

void ShareInto(CSkinModel& model, CSkinModel* source)
{
  // The result is dropped on purpose: objects that could not be shared do not by themselves fail
  // the load, which depends on the two passes.
  if (source != nullptr)
    (void)ShareExposedObjects(model, *source, &model.GetExposure());
}
} // namespace

bool LoadPluginModel(const char* path, CSkinModel& model, Audio::Plugin::IPluginGUIConnections& connections,
                     Core::IMessageLog& log, CSkinModel* sharedModel, CSkinModel* globalModel,
                     Audio::Plugin::PluginCreationRecord::Hook prepare)
{
  return LoadModelFile(path, model, connections, log, prepare, [&] {
    // The plug-in's own objects are registered first, then those of the shared model, then those
    // of the global one.
    ExposePluginObjects(connections, model, &model.GetExposure(), nullptr, nullptr, /*pollValues=*/false);
    ShareInto(model, sharedModel);
    ShareInto(model, globalModel);
  });
}

bool LoadSharedPluginModel(const char* path, CSkinModel& model, Audio::Plugin::IPluginGUIConnections& connections,
                           Core::IMessageLog& log, CSkinModel* firstModel, CSkinModel* secondModel,
                           Audio::Plugin::PluginCreationRecord::Hook prepare)
{
  return LoadModelFile(path, model, connections, log, prepare, [&] {
    ShareInto(model, firstModel);
    ShareInto(model, secondModel);
  });
}

} // namespace Korva::AppEngine
