/*
 * Sets up variables, action types and parser handlers, keeps deferred commands in four queues
 * while a document is read, and turns them into a connected model when MODEL ends. Handlers add
 * objects to m_model, but lookups and filters go through cached pointers into the build target,
 * which is the override or else the model itself. BuildModel therefore publishes an item's objects
 * into the target before it runs any queued command. Its stages rely on their order: pre-link,
 * precompile, store, scripts, collection counts, link, post-build, clean, then state loading and
 * enabling. A failed stage makes the result false but does not end the build.
 */
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/CSkinCollection.h"

#include "Korva/AppEngine/ActionTypes.h"
#include "Korva/AppEngine/AngelScript/CASAppScriptEngine.h"
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/CustomActions/CCustomActionWrapper.h"
#include "Korva/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCAnalyzeAction.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCProjectAction.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCSynthesizeAction.h"
#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"

#include <cstdio>
#include <limits>

namespace Korva::AppEngine {
namespace {
using Attributes = Containers::IConstNamedAttributes;

// The identifiers of a dictionary, copied first so that the walk survives
// what the visit does to other dictionaries.
std::vector<std::string> NamesOf(const Runtime::IConstDynamicObjectsDictionary& dictionary)
{
  std::vector<std::string> names;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(dictionary.CreateNamesIterator());
  // A dictionary that gives no iterator counts as empty.
  if (iterator == nullptr)
    return names;
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    if (const char* name = iterator->GetCurrent())
      names.emplace_back(name);
  return names;
}

std::string LargestFiniteDoubleText()
{
  // 309 integer digits and ".000000".
  char text[400];
  std::snprintf(text, sizeof(text), "%f", std::numeric_limits<double>::max());
  return text;
}

std::string TwoToThe53Text()
{
  // 2^53 is 9007199254740992, the end of the range in which a double holds every integer exactly.
  // An unsigned 64-bit value has at most 20 digits, so 32 characters leave room for the
  // terminator.
  char text[32];
  std::snprintf(text, sizeof(text), "%llu", 1ULL << 53);
  return text;
}
} // namespace

CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, CSkinModel* model,
                                     CSkinModel* targetOverride)
    : m_log(log), m_parser(parser), m_model(model), m_target(targetOverride)
{
  m_customActions.max_load_factor(1.0F);
  m_builtInActions.max_load_factor(1.0F);
  // The set pointers are null until this call, and the accessors handlers use dereference them
  // unchecked.
  ReadTargetSets();
  // A top-level model runs its skin's scripts on the application engine
  // unless its owner chose another; an item's go to its target's engine.
  if (m_target == nullptr && m_model->GetScriptEngineFactory() == nullptr)
    m_model->SetScriptEngineFactory(&AppEngineAngelScript::CASAppScriptEngineFactory::GetInstance());
  ForEachAttribute(m_parser->GetVariables(),
                   [this](const char* name, const char* value) { m_variables.SetValue(name, value); });
  SetBuiltInVariables();
  RegisterBuiltInActions();
  RegisterElementHandlers();
}

CSkinModelFactory::~CSkinModelFactory()
{
  // Destroys the pre-link, count and link commands while the action types still exist; left to
  // member destruction, they would go after the action tables, which are declared later.
  CleanBuildState();
}

void CSkinModelFactory::ReadTargetSets()
{
  // These pointers are a cache of BuildTarget(), so whatever changes m_target has to call this
  // again, or lookups would keep using the former target's sets.
  CSkinModel& source = BuildTarget();
  m_objects = &source.GetObjects();
  m_exposure = &source.GetExposure();
  m_exportList = &source.GetExportList();
}

void CSkinModelFactory::SetBuiltInVariables()
{
  m_variables.SetValue("_PARAM_MAX_", LargestFiniteDoubleText().c_str());
  m_variables.SetValue("_PARAM_MAX_INT_", TwoToThe53Text().c_str());
  m_variables.SetValue("_TESSL_VERSION_", "2.7.4");
}

void CSkinModelFactory::RegisterBuiltInActions()
{
  // The first registration of a name wins within the table: a later factory of the same name is
  // refused and deleted by AddActionType.
  AddBuiltInAction("PCAnalyze", new ModelActions::CPCAnalyzeActionFactory(), true);
  AddBuiltInAction("PCSynthesize", new ModelActions::CPCSynthesizeActionFactory(), true);
  AddBuiltInAction("PCProject", new ModelActions::CPCProjectActionFactory(), true);
  // The dialog, file, clipboard and folder actions find what they need in
  // the model when they connect, so a model without a GUI can hold them too.
  for (auto* make : {&MakeModelActionFactories, &MakeGUIActionFactories})
    for (auto& [name, factory] : make())
      AddBuiltInAction(name, factory.release(), true);
}

void CSkinModelFactory::SetTargetOverride(CSkinModel* target)
{
  // Only the target and its cached sets change. Objects already published stay where they are, and
  // the script engine choice made in the constructor is not repeated.
  m_target = target;
  ReadTargetSets();
}

// With owned set, the caller gives up the factory whatever the result: it goes to the new type on
// success and is deleted on refusal. A null factory is accepted and makes a type without one,
// which the copy and clone functions skip.
bool CSkinModelFactory::AddActionType(CActionTable& table, const char* name, ICustomActionFactory* factory, bool owned)
{
  const bool taken = name == nullptr || *name == '\0' || table.count(name) != 0;
  if (taken)
  {
    if (owned)
      delete factory;
    return false;
  }
  if (factory != nullptr)
    factory->SetMessageLog(m_log);
  table.emplace(name, std::make_unique<CCustomActionType>(name, factory, owned, this));
  return true;
}

Core::IMessageLog* CSkinModelFactory::GetRunLog()
{
  return &BuildTarget().GetRunLog();
}

bool CSkinModelFactory::AddCustomAction(const char* name, ICustomActionFactory* factory, bool owned)
{
  // Only the custom table is checked for duplicates, so a built-in name is accepted here and then
  // hides the built-in type in FindActionType.
  return AddActionType(m_customActions, name, factory, owned);
}

bool CSkinModelFactory::AddBuiltInAction(const char* name, ICustomActionFactory* factory, bool owned)
{
  return AddActionType(m_builtInActions, name, factory, owned);
}

bool CSkinModelFactory::RemoveCustomAction(const char* name)
{
  // Erasing a custom type that hid a built-in one makes the built-in type visible again.
  return name != nullptr && m_customActions.erase(name) != 0;
}

CCustomActionType* CSkinModelFactory::FindActionType(const char* name) const
{
  if (name == nullptr)
    return nullptr;
  if (const auto custom = m_customActions.find(name); custom != m_customActions.end())
    return custom->second.get();
  if (const auto builtIn = m_builtInActions.find(name); builtIn != m_builtInActions.end())
    return builtIn->second.get();
  return nullptr;
}

void CSkinModelFactory::CopyCustomActionsTo(const CActionTable& table, ICustomAppModel& target)
{
  // The factories are passed as not owned, so the lending table must keep them alive for as long
  // as the target uses them.
  for (const auto& [name, type] : table)
    if (type->GetFactory() != nullptr)
      target.AddCustomAction(name.c_str(), type->GetFactory(), false);
}

void CSkinModelFactory::CloneCustomActions(CActionTable& table, const CActionTable& source)
{
  for (const auto& [name, type] : source)
  {
    if (type->GetFactory() == nullptr)
      continue;
    // Held by a unique_ptr so that a clone whose name is already in the table is destroyed instead
    // of leaking.
    std::unique_ptr<ICustomActionFactory> copy(type->GetFactory()->Clone());
    if (copy != nullptr && table.count(name) == 0)
      table.emplace(name, std::make_unique<CCustomActionType>(name.c_str(), copy.release(), true, nullptr));
  }
}

void CSkinModelFactory::SetVariable(const char* name, const char* value)
{
  // A null value is stored as an empty text; a null name is ignored.
  if (name != nullptr)
    m_variables.SetValue(name, value != nullptr ? value : "");
}

IAppScriptEngineFactory* CSkinModelFactory::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
  return BuildTarget().SetScriptEngineFactory(factory);
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngine()
{
  return BuildTarget().GetScriptEngine();
}

IAppScriptEngine* CSkinModelFactory::PeekScriptEngine() const
{
  return BuildTarget().PeekScriptEngine();
}

void CSkinModelFactory::Info(const char* text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kInfo, text, 0);
}

void CSkinModelFactory::Error(const std::string& text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

void CSkinModelFactory::RegisterElementHandlers()
{
  using CStart = Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>;
  using CEnd = Core::TReturnCommand<CSkinModelFactory, bool>;
  CSkinParser& parser = *m_parser;
  parser.SetReportUnknownElements(true);
  parser.AddStartElementHandler("MODEL", new CStart(this, &CSkinModelFactory::StartModel));
  parser.AddEndElementHandler("MODEL", new CEnd(this, &CSkinModelFactory::BuildModel));
  for (const char* name : {"PERSISTENT_PARAMS", "PERSISTENT_OBJECTS"})
    parser.AddStartElementHandler(name, new CStart(this, &CSkinModelFactory::AddPersistentObjects));
  parser.AddStartElementHandler("EXPOSED_OBJECTS", new CStart(this, &CSkinModelFactory::AddExposedObjects));
  RegisterValueHandlers();
  RegisterActionHandlers();
  RegisterPropertyHandlers();
  RegisterGroupHandlers();
  RegisterScriptHandlers();
  RegisterCollectionHandlers();
  RegisterLinkHandlers();
}

bool CSkinModelFactory::StartModel(const Attributes& attributes)
{
  (void)ReadModelAttributes(attributes, false);
  // The result of reading the attributes is dropped, so the handler reports success either way.
  return true;
}

bool CSkinModelFactory::RunQueue(CQueue& queue)
{
  // Taken out first: a command may queue more work, which waits for the next
  // build.
  CQueue running;
  running.swap(queue);
  bool result = true;
  // Execute stands left of && so that a failure does not short-circuit the rest: if the second of
  // three commands fails, the third still runs and the queue returns false.
  for (const std::unique_ptr<CCommand>& command : running)
    result = command->Execute() && result;
  return result;
}

bool CSkinModelFactory::PublishIntoTarget()
{
  // Needs a target override. The target gets borrowed entries (owned is false), so the model must
  // outlive them or have them removed first.
  bool result = true;
  const IAppObjectsDictionary& source = m_model->GetObjects();
  IAppObjectsDictionary& target = m_target->GetObjects();
  for (const std::string& id : NamesOf(source))
  {
    Runtime::IDynamicObject* object = source.GetObject(id.c_str());
    // Published by an earlier build: the same entry again would only be
    // refused as a duplicate. Another object under the identifier still is.
    if (object == nullptr || target.GetObject(id.c_str()) == object)
      continue;
    result = target.AddObject(id.c_str(), object, false) && result;
  }
  return result;
}

bool CSkinModelFactory::PreCompileScriptModel()
{
  // A temporary dictionary of borrowed objects. This stage runs before StoreObjectsInformation, so
  // exports new in this build are not yet in GetExportedObjects and are picked through the export
  // list instead.
  CAppObjectsDictionary declared(nullptr);
  const IAppObjectsDictionary& objects = m_model->GetObjects();
  for (const std::string& id : NamesOf(objects))
    if (m_exportList->IsExposed(id.c_str()))
      if (Runtime::IDynamicObject* object = objects.GetObject(id.c_str()))
        (void)declared.AddObject(id.c_str(), object, false);
  const IConstAppObjectsDictionary& exported = m_model->GetExportedObjects();
  // Adds what was exported earlier, skipping identifiers the first loop already declared.
  for (const std::string& id : NamesOf(exported))
    if (declared.GetObject(id.c_str()) == nullptr)
      if (Runtime::IDynamicObject* object = exported.GetObject(id.c_str()))
        (void)declared.AddObject(id.c_str(), object, false);
  // The engine is used unchecked; BuildModel calls this only after PeekScriptEngine returned one.
  return m_model->PeekScriptEngine()->PreCompileModel(declared, m_log);
}

void CSkinModelFactory::StoreObjectsInformation()
{
  // Walks the model's own objects but records them in the target. Every object is offered again on
  // each build, and the results are dropped, so a refused entry does not fail the build.
  CSkinModel& target = BuildTarget();
  const IAppObjectsDictionary& objects = m_model->GetObjects();
  for (const std::string& id : NamesOf(objects))
  {
    Runtime::IDynamicObject* object = objects.GetObject(id.c_str());
    if (m_persistence.IsExposed(id.c_str()))
      (void)target.MakePersistent(id.c_str(), object);
    if (m_exportList->IsExposed(id.c_str()))
      (void)target.AddExportedObject(id.c_str(), object);
  }
}

bool CSkinModelFactory::BuildScripts()
{
  IAppScriptEngine* engine = PeekScriptEngine();
  // A model without a script engine has nothing to build, which counts as success.
  if (engine == nullptr)
    return true;
  bool result = true;
  // Only a top-level model builds the script model, from the exports stored just before; an item
  // only has its target's engine compile.
  if (m_target == nullptr)
  {
    Info(kBuildScriptStage);
    result = engine->BuildScriptModel(m_model->GetExportedObjects(), nullptr) && result;
  }
  Info(kCompileScriptsStage);
  // Build comes first in the expression so that scripts are compiled even when the script model
  // failed.
  return engine->Build(m_log) && result;
}

bool CSkinModelFactory::BuildModel()
{
  bool result = true;
  // Has to precede the queues, since their commands search the target's dictionary and would not
  // find this model's new objects there.
  if (m_target != nullptr)
    result = PublishIntoTarget() && result;

  Info(kPreLinkStage);
  result = RunQueue(m_preLink) && result;

  if (m_target == nullptr || m_skipStoring)
  {
    Info(kPreCompileCollectionsStage);
    for (CSkinCollectionBase* collection : m_collections)
      result = collection->Precompile() && result;
    if (m_target == nullptr && m_model->PeekScriptEngine() != nullptr && !m_deferScripts)
    {
      Info(kPreCompileScriptStage);
      result = PreCompileScriptModel() && result;
    }
  }

  if (!m_skipStoring)
  {
    // Two loops, so that every generic item is disconnected before the first one is deleted.
    for (CSkinCollectionBase* collection : m_collections)
      collection->DisconnectGenericItem();
    for (CSkinCollectionBase* collection : m_collections)
      collection->DeleteGenericItem();
    Info(kStoringStage);
    StoreObjectsInformation();
    if (!m_deferScripts)
      result = BuildScripts() && result;
  }

  // A collection whose build failed earlier stays without items until its
  // count is set again.
  Info(kCollectionsCountStage);
  // Emptied even when the counts are not run: after a failure, or while storing is skipped, the
  // commands are destroyed unrun when this function returns. Their own results do not affect the
  // build's.
  CQueue counts;
  counts.swap(m_initialCount);
  if (!m_skipStoring && result)
    for (const std::unique_ptr<CCommand>& command : counts)
      (void)command->Execute();

  Info(kLinkStage);
  result = RunQueue(m_link) && result;
  Info(kPostBuildStage);
  result = RunQueue(m_postBuild) && result;
  Info(kCleaningStage);
  CleanBuildState();

  // Loaded after linking and before enabling, whatever the build's result. The pointer is kept, so
  // the next full build loads the state again.
  if (m_pendingState != nullptr && !m_skipStoring)
    m_model->LoadState(*m_pendingState);
  if (m_enableAfterBuild && !m_skipStoring)
    m_model->SetEnabled(true);
  return result;
}

void CSkinModelFactory::CleanBuildState()
{
  // The post-build queue is left alone, so a command queued while that queue runs waits for the
  // next build. Whatever is in the other three queues by now is destroyed unrun.
  m_persistence.Clear();
  m_prePassDone = false;
  m_scriptSections.clear();
  // Only the pointers are forgotten; the model owns the collections.
  m_collections.clear();
  m_currentCollection = nullptr;
  m_currentForEach = nullptr;
  m_recordedAttributes.reset();
  m_preLink.clear();
  m_initialCount.clear();
  m_link.clear();
}

bool CSkinModelFactory::ReadActionAttributes(DataModel::Objects::CAction& action, const Attributes& attributes)
{
  action.SetEnabled(ReadDefaultTrueAttribute(attributes, "enabled"));
  return ReadObjectInfoAttributes(action.GetWritableInfo(), attributes, nullptr, m_log);
}

bool CSkinModelFactory::AddAction(const char* id, CCustomActionWrapper* action)
{
  // The action is added to the model being built, but filtered by the target's exposure.
  return m_model->AddAction(id, static_cast<DataModel::Objects::IConstActionWrapper*>(action), m_exposure, 1);
}

Runtime::IDynamicObject* CSkinModelFactory::GetObject(const char* id)
{
  // Searches the target's dictionary, so with an override the objects of the current build are
  // found only once PublishIntoTarget has run.
  return id != nullptr ? m_objects->GetObject(id) : nullptr;
}

System::IThreadInvoker* CSkinModelFactory::GetThreadInvoker()
{
  // Comes from the model being built even with a target override, unlike the run log.
  return m_model->GetThreadInvoker();
}

System::ITimerProvider* CSkinModelFactory::GetTimerProvider()
{
  return m_model->GetTimerProvider();
}

IFileDropHandlers* CSkinModelFactory::GetFileDropHandlers()
{
  return &m_model->GetFileDropHandlers();
}
} // namespace Korva::AppEngine
