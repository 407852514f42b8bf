#pragma once

#include "Korva/AppEngine/CustomActions/CCustomActionType.h"
#include "Korva/AppEngine/CustomActions/ICustomActionHost.h"
#include "Korva/AppEngine/SkinModel/CSkinModelExposure.h"
#include "Korva/AppEngine/SkinModel/ICustomAppModel.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Math/Compositions/ValuesMuxFunctions.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korva::Core {
class ICapture;
class IDisconnect;
class IEnable;
class IRefreshTime;
} // namespace Korva::Core

namespace Korva::DataModel {
class IReverse;
} // namespace Korva::DataModel

namespace Korva::Math {
class IFunction;
template <class F>
class TNFunctionsAggregate;
} // namespace Korva::Math

namespace Korva::DataModel::Objects {
class CCaptureParam;
class CParamDataToText;
class CParamInfo;
class IParamInfo;
} // namespace Korva::DataModel::Objects

namespace Korva::AppEngine {
class CForEachSkinCollection;
class CModelState;
class CSkinCollection;
class CSkinCollectionBase;
class CSkinModel;
class CSkinParser;
class IAppObjectsDictionary;
class IAppScriptEngine;
class IAppScriptEngineFactory;
class IParsedTemplate;
class ISkinCollectionItemFactory;

// Builds a skin model from the MODEL vocabulary of a skin or model document:
// the element handlers of both parse passes, the state they share while a
// document is read (the model, the identifier sets, the queues of work that
// waits for the whole section, the action types, the predefined variables),
// and the build that turns the queued work into a connected, persistent and
// enabled model when the MODEL element ends.
//
// A document is read twice by the same parser. The pre-pass creates nothing:
// it records in the exposure every identifier the document refers to, so
// that the caller exposes and the model creates only what is used. The
// second pass builds the objects.
//
// With a target override (collection items, sub-skins) the objects built
// here are published into the target, and lookups and filters use the
// target's dictionary and sets.
//
// The element handlers reach the factory as ICustomActionHost; the model
// they fill is the concrete CSkinModel, the only model of this engine.
//
// No lock: one thread at a time (the thread that parses, the GUI thread for
// skins) runs the handlers and the build.
class CSkinModelFactory : public ICustomAppModel, public ICustomActionHost
{
public:
  using CCommand = Core::TIReturnCommand<bool>;
  using CActionTable = std::unordered_map<std::string, std::unique_ptr<CCustomActionType>>;

  // None is owned. The predefined variables start from the parser's
  // variables and the three built-in ones; the second-pass handlers are
  // registered on the parser at once. Without a target override, a model
  // that has no script engine factory gets the process-wide application
  // one, so its skin's scripts run on the AngelScript engine.
  CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, CSkinModel* model, CSkinModel* targetOverride);
  CSkinModelFactory(const CSkinModelFactory&) = delete;
  CSkinModelFactory& operator=(const CSkinModelFactory&) = delete;
  // Cleans the build state, deletes the action types and the post-build
  // commands still queued; the model, parser and log are not touched.
  virtual ~CSkinModelFactory();

  bool AddCustomAction(const char* name, ICustomActionFactory* factory, bool owned) override;
  void SetVariable(const char* name, const char* value) override;
  // False for a null or unknown name.
  bool RemoveCustomAction(const char* name);
  bool AddBuiltInAction(const char* name, ICustomActionFactory* factory, bool owned);
  // The custom type of that name, else the built-in one, else null: an
  // application type hides a built-in one of the same name.
  CCustomActionType* FindActionType(const char* name) const;
  const CActionTable& GetCustomActions() const { return m_customActions; }
  // Lends every factory of table to target.
  static void CopyCustomActionsTo(const CActionTable& table, ICustomAppModel& target);
  // Owned clones of every factory of source, without model factory; a name
  // already in table keeps its entry.
  static void CloneCustomActions(CActionTable& table, const CActionTable& source);

  // Forwarded to the target override, else to the model.
  IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory);
  IAppScriptEngine* GetScriptEngine();
  IAppScriptEngine* PeekScriptEngine() const;

  void SetTargetOverride(CSkinModel* target);
  CSkinModel* GetTargetOverride() const { return m_target; }
  // The model the handlers add their objects to: with a target override
  // (an item) it is the item's own, whose objects the build then publishes
  // into the target, so that an item's objects go with the item.
  CSkinModel& GetModel() const { return *m_model; }
  CSkinParser& GetParser() const { return *m_parser; }
  // The dictionary every deferred connection searches, and the sets the
  // handlers filter by: the target override's, else the model's.
  IAppObjectsDictionary& GetObjects() const { return *m_objects; }
  ISkinModelExposure& GetExportList() const { return *m_exportList; }
  // Identifiers declared persistent while the document is read.
  ISkinModelExposure& GetPersistence() { return m_persistence; }
  const Containers::IConstNamedAttributes& GetVariables() const { return m_variables; }

  // A state loaded into the model at the end of each full build (not owned).
  void SetPendingState(CModelState* state) { m_pendingState = state; }
  void SetGUICaptureObject(Core::ICapture* capture) { m_guiCapture = capture; }
  void SetEnableAfterBuild(bool enable) { m_enableAfterBuild = enable; }
  bool GetEnableAfterBuild() const { return m_enableAfterBuild; }
  bool GetSkipStoring() const { return m_skipStoring; }
  void SetSkipStoring(bool skip) { m_skipStoring = skip; }
  // A skin builds its model twice in one load (at the end of its MODEL
  // section, then at its own end for what its GUI elements added): the
  // script model is built once, by the last, with every object and script
  // of the load. While deferred, a build leaves the script stages out.
  void SetDeferScripts(bool defer) { m_deferScripts = defer; }
  bool IsPrePassDone() const { return m_prePassDone; }

  // The queues of the build, each run in the order of queuing; the factory
  // owns a command from its queuing until it has run.
  void AddPreLinkCommand(CCommand* command) { m_preLink.emplace_back(command); }
  void AddInitialCountCommand(CCommand* command) { m_initialCount.emplace_back(command); }
  void AddLinkCommand(CCommand* command) { m_link.emplace_back(command); }
  void AddPostBuildCommand(CCommand* command) { m_postBuild.emplace_back(command); }

  // The second-pass vocabulary on the parser; unknown elements are reported.
  void RegisterElementHandlers();
  // Runs the queued work; false when any stage or command failed (none stops
  // the others). May run again for work queued later: each run publishes,
  // stores and connects only what was added since the previous one.
  bool BuildModel();
  // Forgets the per-build state: persistence set, pre-pass flag, script
  // sections, and the pre-link, initial-count and link commands unrun.
  void CleanBuildState();

  // The whole file as a NUL-terminated text; an empty file gives an empty
  // text. An unreadable file or a short read logs "Failed to open file
  // '<path>'" (resp. "Failed to load file '<path>'") and leaves text null.
  static bool LoadFileText(const char* path, std::unique_ptr<char[]>& text, Core::IMessageLog* log);

  // For the GUI element handler, which reads COLLECTION and FOREACH of a
  // skin's widgets with these start handlers and makes GUI items: the
  // import flags of the collection element read last, and the hand-over of
  // its item factory to the current collection of the kind (taken over;
  // destroyed when there is none). Both return true.
  int GetCollectionImportFlags() const { return m_collectionImportFlags; }
  bool SetPendingCollectionItemFactory(ISkinCollectionItemFactory* factory);
  bool SetPendingForEachItemFactory(ISkinCollectionItemFactory* factory);
  // The start handlers of COLLECTION and FOREACH (their content is then
  // recorded until the element ends).
  bool StartCollection(const Containers::IConstNamedAttributes& attributes);
  bool StartForEach(const Containers::IConstNamedAttributes& attributes);

  // The passes over a model document.
  bool PreParseModel(const char* path);
  bool ParseModel(const char* path, bool runPrePass);
  // The same over a document in memory.
  bool PreParseModelText(const char* text);
  bool ParseModelText(const char* text, bool runPrePass);
  // The pre-pass vocabulary on the parser; unknown elements pass silently.
  void RegisterPrePassHandlers();
  void SetParserVariables();

  // Handlers and helpers the element handlers share.
  bool ReadRootModelIdentifier(const Containers::IConstNamedAttributes& attributes);
  bool ReadModelAttributes(const Containers::IConstNamedAttributes& attributes, bool skipStoring);
  // Every ";"-separated piece of text, none trimmed, into set.
  static void AddIdList(const char* text, ISkinModelExposure& set);
  void AddIdList(const char* text) { AddIdList(text, GetExposure()); }
  void AddPersistentId(const char* id) { m_persistence.Add(id); }
  void AddIdAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);
  // Adds to the exposure every parameter, curve and surface name formula
  // refers to (a formula of no variable, of x, or of x and y); an invalid
  // formula logs "<name>: cannot create object (invalid formula)".
  bool ScanFormulaIds(const char* formula, const char* name);
  bool ScanFormulaIds(const char* formula, const char* name, const char* x);
  bool ScanFormulaIds(const char* formula, const char* name, const char* x, const char* y);
  bool AddPersistentObjects(const Containers::IConstNamedAttributes& attributes);
  bool AddExposedObjects(const Containers::IConstNamedAttributes& attributes);
  // "from" and "to" (resp. "id1" and "id2"), both required.
  bool ReadLinkEnds(const Containers::IConstNamedAttributes& attributes, std::string& from, std::string& to);
  bool ReadConnectionEnds(const Containers::IConstNamedAttributes& attributes, std::string& first, std::string& second);

  // The readers of settings most links and animated objects carry: each sets
  // the object from "<prefix>reverse" (resp. "<prefix>enabled", default on,
  // and the refresh time attribute, default the object's time) and, when
  // the exposure holds "<id>.<prefix>reverse" (resp. ...), adds a writable
  // parameter over the setting, owned by the model. True when nothing was to
  // be added or every add succeeded.
  bool ExposeReverseParam(DataModel::IReverse& reverse, const Containers::IConstNamedAttributes& attributes,
                          const char* prefix);
  bool ExposeEnableParam(Core::IEnable& enable, const Containers::IConstNamedAttributes& attributes,
                         const char* prefix);
  bool ExposeRefreshTimeParam(Core::IRefreshTime& refresh, const Containers::IConstNamedAttributes& attributes,
                              const char* name = "refresh_time_ms");
  // A parameter's description from "<prefix>type", "max", "min", "default",
  // "unit", the object attributes, and its text form: a fixed enumeration
  // ("enumeration" with "enum_values") or a number format; when the skin
  // uses "<id>.<prefix>enum_values", "<id>.<prefix>value_format" or
  // "<id>.<prefix>min", texts and format stay editable through model objects
  // of those names. False when a part failed.
  bool ReadParamInfoAttributes(DataModel::Objects::IParamInfo& info,
                               const Containers::IConstNamedAttributes& attributes, const char* prefix);
  // "<prefix>content" as the converter's text template, then the value
  // format of its number converter under the same prefix.
  bool ReadContentAttributes(DataModel::Objects::CParamDataToText& converter,
                             const Containers::IConstNamedAttributes& attributes, const char* prefix);
  // "mux_function" of a multiple parameter link, matched exactly: "max",
  // "min", "mean", their negations "-max", ..., and the comparisons "<",
  // "<=", ">", ">=", "="; anything else, or none, is the mean.
  static Math::ValuesMuxFunction GetParamMuxFunction(const Containers::IConstNamedAttributes& attributes);
  // "mux_function" of a multiple curve link: a new operation ("+", "-",
  // "/", "*") owned by the caller, or null for anything else.
  static Math::TNFunctionsAggregate<Math::IFunction>*
  CreateCurveMuxOperation(const Containers::IConstNamedAttributes& attributes);
  // A setting parameter's description from "<name>.name", ".comment", the
  // metadata entries, ".max", ".min" and ".default".
  bool ReadSubParamInfoAttributes(DataModel::Objects::CParamInfo& info,
                                  const Containers::IConstNamedAttributes& attributes, const char* name);

  // ICustomActionHost.
  Core::IMessageLog* GetMessageLog() override { return m_log; }
  // The model the objects go into: an item's actions report to the
  // collection's model, which outlives its items.
  Core::IMessageLog* GetRunLog() override;
  ISkinModelExposure& GetExposure() override { return *m_exposure; }
  void AddDeferredConnection(CCommand* connection) override { AddLinkCommand(connection); }
  bool ReadActionAttributes(DataModel::Objects::CAction& action,
                            const Containers::IConstNamedAttributes& attributes) override;
  bool AddAction(const char* id, CCustomActionWrapper* action) override;
  Runtime::IDynamicObject* GetObject(const char* id) override;
  System::IThreadInvoker* GetThreadInvoker() override;
  System::ITimerProvider* GetTimerProvider() override;
  // The model's: the skin's drop targets look there (GetModel).
  IFileDropHandlers* GetFileDropHandlers() override;

  // The texts logged before each stage of BuildModel.
  static constexpr char kPreLinkStage[] = "Pre-Linking objects (managing dynamic collections)...";
  static constexpr char kPreCompileCollectionsStage[] = "Pre-Compiling Collections...";
  static constexpr char kPreCompileScriptStage[] = "Pre-Compiling Script Model...";
  static constexpr char kStoringStage[] = "Storing objects information...";
  static constexpr char kBuildScriptStage[] = "Building Script Model...";
  static constexpr char kCompileScriptsStage[] = "Compiling Scripts...";
  static constexpr char kCollectionsCountStage[] = "Setting up collections count...";
  static constexpr char kLinkStage[] = "Linking objects...";
  static constexpr char kPostBuildStage[] = "Executing Post Build Commands";
  static constexpr char kCleaningStage[] = "Cleaning...";

private:
  using CQueue = std::vector<std::unique_ptr<CCommand>>;

  CSkinModel& BuildTarget() const { return m_target != nullptr ? *m_target : *m_model; }
  void ReadTargetSets();
  void SetBuiltInVariables();
  // Every action type a skin may use (ACTION type="..."): the model
  // actions, the PCA actions and the GUI actions.
  void RegisterBuiltInActions();
  bool AddActionType(CActionTable& table, const char* name, ICustomActionFactory* factory, bool owned);
  void Info(const char* text) const;
  void Error(const std::string& text) const;
  static bool RunQueue(CQueue& queue);

  // The stages of BuildModel.
  bool PublishIntoTarget();
  bool PreCompileScriptModel();
  void StoreObjectsInformation();
  bool BuildScripts();

  // The passes.
  template <class Parse>
  bool RunPrePass(Parse parse);
  template <class Parse>
  bool RunSecondPass(Parse parse, bool runPrePass);
  void ResetParser();

  // The root element's objects.
  void ApplyRefreshTimes(const Containers::IConstNamedAttributes& attributes);
  bool AddAliveParam();
  void AddGuiCaptureObjects();

  // Pre-pass handlers.
  bool PreLinkEnds(const Containers::IConstNamedAttributes& attributes);
  bool PreMultiLinkEnds(const Containers::IConstNamedAttributes& attributes);
  bool PreConnectionEnds(const Containers::IConstNamedAttributes& attributes);
  bool PrePersistentOrExposed(const Containers::IConstNamedAttributes& attributes);
  bool PreFunctionInvokeAction(const Containers::IConstNamedAttributes& attributes);
  bool PreAction(const Containers::IConstNamedAttributes& attributes);
  bool PreActionTrigger(const Containers::IConstNamedAttributes& attributes);
  bool PreParamSource(const Containers::IConstNamedAttributes& attributes);
  bool PreFormulaParam(const Containers::IConstNamedAttributes& attributes);
  bool PreFormulaCurve(const Containers::IConstNamedAttributes& attributes);
  bool PreFormulaSurface(const Containers::IConstNamedAttributes& attributes);
  template <class Parametrized>
  bool ScanParametrized(Parametrized* parametrized, const char* name);
  bool PreCurveValueParam(const Containers::IConstNamedAttributes& attributes);
  bool PreCurveSource(const Containers::IConstNamedAttributes& attributes);
  bool PreSurfaceValueParam(const Containers::IConstNamedAttributes& attributes);
  bool PreObjectLists(const Containers::IConstNamedAttributes& attributes);
  bool PreStringLists(const Containers::IConstNamedAttributes& attributes);
  bool PreExposedObjects(const Containers::IConstNamedAttributes& attributes);
  bool PreGroup(const Containers::IConstNamedAttributes& attributes);
  bool PreRequires(const Containers::IConstNamedAttributes& attributes);
  // Rule of single elements: "persistent" or "exposed" put "id" in the
  // exposure, "exposed" in the export list too.
  void ApplyPersistentOrExposed(const Containers::IConstNamedAttributes& attributes);
  void AddIdListExported(const char* text);

  bool ReadEditableParamTexts(DataModel::Objects::IParamInfo& info, const Containers::IConstNamedAttributes& attributes,
                              const std::string& prefix, const std::string& enumId, const std::string& formatId,
                              bool maxGiven);
  void ReadFixedParamTexts(DataModel::Objects::IParamInfo& info, const Containers::IConstNamedAttributes& attributes,
                           const std::string& prefix, bool maxGiven);
  // Sets the maximum to the minimum plus the separators of list, warning
  // when a given maximum disagrees.
  void FitRangeToEnumeration(DataModel::Objects::IParamInfo& info, const char* list, bool maxGiven);
  // "<id>.<setting>" when "id" is given and the exposure holds it, else empty.
  std::string ExposedSettingId(const Containers::IConstNamedAttributes& attributes, const std::string& setting);

  // Second-pass handlers.
  bool StartModel(const Containers::IConstNamedAttributes& attributes);

  // The links and connections (CSkinModelFactoryLinks.cpp).
  void RegisterLinkHandlers();
  bool CreateParamLink(const Containers::IConstNamedAttributes& attributes);
  bool CreateParamConnection(const Containers::IConstNamedAttributes& attributes);
  bool CreateParamMultiLink(const Containers::IConstNamedAttributes& attributes);
  bool CreateCurveLink(const Containers::IConstNamedAttributes& attributes);
  bool CreateSurfaceLink(const Containers::IConstNamedAttributes& attributes);
  bool CreateCurveMultiLink(const Containers::IConstNamedAttributes& attributes);
  bool CreateStringLink(const Containers::IConstNamedAttributes& attributes);
  bool CreateStringMultiLink(const Containers::IConstNamedAttributes& attributes);
  bool CreatePropertyLink(const Containers::IConstNamedAttributes& attributes);

  // Actions, triggers and timers (CSkinModelFactoryActions.cpp).
  void RegisterActionHandlers();
  bool CreateFunctionInvokeAction(const Containers::IConstNamedAttributes& attributes);
  bool CreateAction(const Containers::IConstNamedAttributes& attributes);
  bool CreateScriptAction(const Containers::IConstNamedAttributes& attributes);
  bool CreateActionTrigger(const Containers::IConstNamedAttributes& attributes);
  bool CreateTimer(const Containers::IConstNamedAttributes& attributes);
  // script compiled by the target's (else the model's) engine, named name
  // (may be null), at the parser's place; null without an engine, while
  // storing is skipped, or when it does not compile (the engine reports).
  Core::ICommand* CompileScript(const char* script, const char* name);

  // Scripts (CSkinModelFactoryScripts.cpp).
  void RegisterScriptHandlers();
  bool ReadScriptElement(const Containers::IConstNamedAttributes& attributes);
  bool ReadScriptObjectClass(const Containers::IConstNamedAttributes& attributes);
  // "<path>#<n>", n counting the sections named after path in this build.
  std::string NextScriptSectionName(const std::string& path);

  // Worker models (CSkinModelFactoryWorkers.cpp).
  void RegisterWorkerModelHandlers();
  bool StartWorkerModel(const Containers::IConstNamedAttributes& attributes);
  // Each model of the ";"-separated identifiers, found in this build's
  // dictionary, imported into the worker's; false at the first that fails.
  bool ImportModelsIntoWorker(CSkinModel& worker, const char* modelIds);

  // Collections (CSkinModelFactoryCollections.cpp).
  void RegisterCollectionHandlers();
  // The pre-pass records the content and replays it with the generic item
  // identifier "<id>[]" (and, with preprocess_all, every index below
  // max_count), so that what items name reaches the exposure.
  void RegisterCollectionPrePassHandlers();
  bool PreStartCollection(const Containers::IConstNamedAttributes& attributes);
  bool PreEndCollection();
  bool PreEndForEach();
  bool ReplayContent(IParsedTemplate& content, const Containers::IConstNamedAttributes& parameters);
  bool EndCollection();
  bool EndForEach();
  // Ends the recording; its content becomes current's item factory (or is
  // dropped when there is no current collection of the element's kind).
  bool EndCollectionElement(CSkinCollectionBase*& current);
  bool ExposeCollectionCount(CSkinCollection& collection, const Containers::IConstNamedAttributes& attributes,
                             const std::string& countId, int initial);
  // The scope parts the items see: file always, variables unless
  // "import_variables" is off, templates and defines when asked.
  static int ReadImportFlags(const Containers::IConstNamedAttributes& attributes);

  // Groups (CSkinModelFactoryGroups.cpp).
  void RegisterGroupHandlers();
  bool CreateGroup(const Containers::IConstNamedAttributes& attributes);

  // Custom properties and selectors (CSkinModelFactoryProperties.cpp).
  void RegisterPropertyHandlers();
  bool CreateProperty(const Containers::IConstNamedAttributes& attributes);
  bool CreateConstPropertySelector(const Containers::IConstNamedAttributes& attributes);
  bool CreatePropertySelector(const Containers::IConstNamedAttributes& attributes);
  bool CreateConstStringSelector(const Containers::IConstNamedAttributes& attributes);
  bool CreateStringSelector(const Containers::IConstNamedAttributes& attributes);
  bool CreateConstParamSelector(const Containers::IConstNamedAttributes& attributes);
  bool CreateParamSelector(const Containers::IConstNamedAttributes& attributes);
  // Makes and adds (through add) the selector, queues one connection per
  // piece of its list and exposes "<id>.selected_index". texts: the list
  // attribute, the empty-id and the empty-list messages.
  template <class Selector, class Item, class Add>
  bool CreateSelector(const Containers::IConstNamedAttributes& attributes, const char* const texts[3], Add add,
                      bool required = true, Selector** made = nullptr);
  template <class Selector>
  bool ExposeSelectedIndexParam(Selector& selector, const Containers::IConstNamedAttributes& attributes,
                                const std::string& id, int count);

  // The value objects (CSkinModelFactoryValues.cpp).
  void RegisterValueHandlers();
  bool CreateParam(const Containers::IConstNamedAttributes& attributes);
  bool CreateFormulaParam(const Containers::IConstNamedAttributes& attributes);
  bool CreateParamAnimator(const Containers::IConstNamedAttributes& attributes);
  bool CreateCurve(const Containers::IConstNamedAttributes& attributes);
  bool CreateFormulaCurve(const Containers::IConstNamedAttributes& attributes);
  bool CreateCurveFromParamOverTime(const Containers::IConstNamedAttributes& attributes);
  bool CreateCurveValueParam(const Containers::IConstNamedAttributes& attributes);
  bool CreateSurface(const Containers::IConstNamedAttributes& attributes);
  bool CreateFormulaSurface(const Containers::IConstNamedAttributes& attributes);
  bool CreateSurfaceFromCurveOverTime(const Containers::IConstNamedAttributes& attributes);
  bool CreateSurfaceValueParam(const Containers::IConstNamedAttributes& attributes);
  bool CreateString(const Containers::IConstNamedAttributes& attributes);
  // "id", or emptyMessage logged and false when it is absent or empty.
  bool ReadValueObjectId(const Containers::IConstNamedAttributes& attributes, const char* emptyMessage,
                         std::string& id);
  // "persistent" into the persistence set; "exposed" into the export list
  // when no pre-pass did it already.
  void RecordValueObjectFlags(const Containers::IConstNamedAttributes& attributes, const char* id);
  // One link-stage connection per free name of the formula: parameters,
  // then curves, then surfaces.
  template <class Formula>
  void QueueFormulaVariables(Formula& formula);
  // "on_value_changed_script" compiled into a command the model owns, run
  // on every change of param until the model disconnects.
  void ConnectValueChangedScript(DataModel::Objects::CCaptureParam& param, const char* id, const char* script);
  template <class History, class IConstX, class Source>
  bool CreateHistoryOverTime(const Containers::IConstNamedAttributes& attributes, const char* emptyMessage,
                             const char* sourceAttribute);
  // "<id>.paused" ("running;paused") over the history's pause, when exposed.
  template <class History>
  bool ExposePausedParam(History& history, const Containers::IConstNamedAttributes& attributes,
                         const std::string& id);
  template <class IConstX>
  bool AddConstWithDisconnect(const char* id, const IConstX* object, Core::IDisconnect* disconnect);
  // Reads both ends, makes the link (owned by the model), queues the
  // connection of its ends and reads the trigger and capture settings.
  // False, with nothing made, when an end is missing.
  template <class Link, class Source, class Destination, class Make>
  bool CreateSingleLink(const Containers::IConstNamedAttributes& attributes, Link*& made, Make make);
  bool CreateParamToStringLink(const Containers::IConstNamedAttributes& attributes);
  bool CreateParamAnimatedLink(const Containers::IConstNamedAttributes& attributes);
  // "<id>.mode" (normal or diff) as a writable parameter over the link's
  // mode, when the exposure holds it.
  template <class Link>
  bool ExposeDiffModeParam(Link& link, const Containers::IConstNamedAttributes& attributes);
  template <class Link, class Source, class Destination>
  bool CreatePlainLink(const Containers::IConstNamedAttributes& attributes);
  // "formula" of "variable" (default "x"), else "response_curve".
  template <class Link>
  bool ReadLinkResponse(Link& link, const Containers::IConstNamedAttributes& attributes);
  // The part the three multi links share: trigger and capture settings,
  // one queued connection per ";"-separated end, the enable setting.
  template <class Source, class Destination, class Link>
  bool ReadMultiLinkAttributes(const Containers::IConstNamedAttributes& attributes, Link& link);

  Core::IMessageLog* m_log;                   // not owned
  CSkinParser* m_parser;                      // not owned
  CSkinModel* m_model;                        // not owned
  CSkinModel* m_target;                       // not owned, may be null
  IAppObjectsDictionary* m_objects = nullptr; // the target's, else the model's
  ISkinModelExposure* m_exposure = nullptr;   // the target's, else the model's
  ISkinModelExposure* m_exportList = nullptr; // the target's, else the model's
  CModelState* m_pendingState = nullptr;      // not owned
  Core::ICapture* m_guiCapture = nullptr;     // not owned
  CQueue m_preLink;
  CQueue m_initialCount;
  CQueue m_link;
  CQueue m_postBuild;
  CSkinModelExposure m_persistence{false};
  Containers::CNamedAttributes m_variables;
  std::unordered_map<std::string, int> m_scriptSections;
  CActionTable m_customActions;
  CActionTable m_builtInActions;
  CSkinCollection* m_currentCollection = nullptr;        // owned by the model
  CForEachSkinCollection* m_currentForEach = nullptr;    // owned by the model
  std::vector<CSkinCollectionBase*> m_collections;      // of this build, owned by the model
  int m_collectionImportFlags = 1;
  // The attributes of the collection the pre-pass records, if any.
  std::unique_ptr<Containers::CNamedAttributes> m_recordedAttributes;
  bool m_prePassDone = false;
  bool m_skipStoring = false;
  bool m_deferScripts = false;
  bool m_enableAfterBuild = true;
};
} // namespace Korva::AppEngine
