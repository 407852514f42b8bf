// The two passes over a model document: the pre-pass that only records the
// identifiers a document uses, the second pass's root element, and the
// persistence and export lists.
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngineFactory.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/CoreUtilities/CEventProviderMux.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Actions/TActionWrapper.h"
#include "Korva/Math/Formula/TParametrizedFunctionFormulaBuilder.h"

#include <cstring>
#include <memory>

namespace Korva::AppEngine {
namespace {
using Attributes = Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using CStart = Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>;

// Drives the parser over a model document, once to record which identifiers are used and once to
// build the objects. The passes share the exposure set: the first fills it from links, formulas,
// lists and flags, and creation in the second consults it to skip objects nobody asked for.
// m_prePassDone tells the second pass whether those records exist; without them it exposes "*"
// instead. Each pass resets the parser, registers its own handlers, sets the variables and then
// parses, in that order. The root element's settings, the persistence list and the built-in
// "alive" and "gui." objects are handled here too.
constexpr char kFatalParseError[] = "Fatal error: model parsing failed";

const char* TextOf(const Attributes& attributes, const char* name)
{
  const char* text = attributes.GetValue(name);
  return text != nullptr ? text : "";
}

// The length test keeps a lone quote from counting as both the opening and the closing one: ' is
// not a literal, while '' and 'a' are.
bool IsQuotedLiteral(const char* text)
{
  const std::size_t length = std::strlen(text);
  return length > 1 && text[0] == '\'' && text[length - 1] == '\'';
}
} // namespace

// Splits at semicolons and adds the pieces as they stand, without trimming. Null or empty text
// adds nothing, but an empty piece inside a list is passed on: "a;;b" calls Add with "a", "" and
// "b".
void CSkinModelFactory::AddIdList(const char* text, ISkinModelExposure& set)
{
  if (text == nullptr || *text == '\0')
    return;
  const char* start = text;
  // The loop has no end condition because the terminating zero must first close the last piece;
  // the return inside the body ends it.
  for (const char* at = text;; ++at)
    if (*at == ';' || *at == '\0')
    {
      set.Add(std::string(start, at).c_str());
      if (*at == '\0')
        return;
      start = at + 1;
    }
}

// For identifiers that are needed while building and must also be visible outside the model. Lists
// that merely refer to objects go to the exposure set alone.
void CSkinModelFactory::AddIdListExported(const char* text)
{
  AddIdList(text, GetExposure());
  AddIdList(text, GetExportList());
}

// Takes the value as one identifier, without splitting it at semicolons. A missing attribute is
// skipped.
void CSkinModelFactory::AddIdAttribute(const Attributes& attributes, const char* name)
{
  if (const char* id = attributes.GetValue(name))
    GetExposure().Add(id);
}

void CSkinModelFactory::SetParserVariables()
{
  ForEachAttribute(m_variables, [this](const char* name, const char* value) { m_parser->SetVariable(name, value); });
}

// Drops the handlers of the previous pass; otherwise the recording handlers would still be
// registered while the second pass builds.
void CSkinModelFactory::ResetParser()
{
  m_parser->ResetElementHandlers();
  m_parser->SetRootElementName("MODEL");
}

// The parse functor lets files and text buffers share the same steps. The outcome is stored, so
// after a failed pre-pass a later RunSecondPass with runPrePass set tries again.
template <class Parse>
bool CSkinModelFactory::RunPrePass(Parse parse)
{
  ResetParser();
  Info("Pre-Parsing the model...");
  RegisterPrePassHandlers();
  SetParserVariables();
  m_prePassDone = parse();
  return m_prePassDone;
}

// Builds the model, with three ways in. If a pre-pass has already succeeded, its records are used
// whatever runPrePass says. If none has and runPrePass is set, it runs now, and its failure stops
// the build before any second-pass handler is registered. If none has and runPrePass is clear, the
// document is parsed once.
template <class Parse>
bool CSkinModelFactory::RunSecondPass(Parse parse, bool runPrePass)
{
  if (runPrePass && !m_prePassDone && !RunPrePass(parse))
  {
    Error(kFatalParseError);
    return false;
  }
  // With no records to go by, the "*" pattern stands in for them, so that elements are not skipped
  // merely because nobody noted their use.
  if (!runPrePass && !m_prePassDone)
    GetExposure().Add("*");
  Info("Parsing the model...");
  // Must come before RegisterElementHandlers, since it clears the handlers.
  ResetParser();
  RegisterElementHandlers();
  SetParserVariables();
  if (parse())
    return true;
  Error(kFatalParseError);
  return false;
}

// Lets a caller collect the identifiers ahead of ParseModel, which then does not repeat the pass.
// A failure is returned without the fatal error message that the second pass logs.
bool CSkinModelFactory::PreParseModel(const char* path)
{
  return RunPrePass([this, path] { return m_parser->ParseFile(path); });
}

// The file is read twice when the pre-pass runs from here, so it must not change in between.
bool CSkinModelFactory::ParseModel(const char* path, bool runPrePass)
{
  return RunSecondPass([this, path] { return m_parser->ParseFile(path); }, runPrePass);
}

bool CSkinModelFactory::PreParseModelText(const char* text)
{
  return RunPrePass([this, text] { return m_parser->ParseBuffer(text); });
}

// The functor holds the bare pointer and may run twice, so the text has to stay valid and
// unchanged until this returns.
bool CSkinModelFactory::ParseModelText(const char* text, bool runPrePass)
{
  return RunSecondPass([this, text] { return m_parser->ParseBuffer(text); }, runPrePass);
}

// Maps elements to handlers that record identifiers and create no model objects. An element that
// refers to others by identifier needs an entry here, or its references go unnoticed and the
// second pass may leave out their targets.
void CSkinModelFactory::RegisterPrePassHandlers()
{
  CSkinParser& parser = *m_parser;
  // Elements that name nothing worth recording have no handler in this pass and would otherwise be
  // reported as unknown.
  parser.SetReportUnknownElements(false);
  const auto add = [this, &parser](std::initializer_list<const char*> names, CStart::Member member) {
    for (const char* name : names)
      parser.AddStartElementHandler(name, new CStart(this, member));
  };
  add({"MODEL"}, &CSkinModelFactory::ReadRootModelIdentifier);
  add({"PARAM_LINK", "PARAM_TO_STRING_LINK", "CURVE_LINK", "SURFACE_LINK", "STRING_LINK", "PARAM_ANIMATED_LINK",
       "PROPERTY_LINK"},
      &CSkinModelFactory::PreLinkEnds);
  add({"PARAM_MULTI_LINK", "CURVE_MULTI_LINK", "STRING_MULTI_LINK"}, &CSkinModelFactory::PreMultiLinkEnds);
  add({"PARAM_CONNECTION"}, &CSkinModelFactory::PreConnectionEnds);
  add({"PARAM", "CURVE", "SURFACE", "STRING", "PROPERTY"}, &CSkinModelFactory::PrePersistentOrExposed);
  add({"FORMULA_PARAM"}, &CSkinModelFactory::PreFormulaParam);
  add({"FORMULA_CURVE"}, &CSkinModelFactory::PreFormulaCurve);
  add({"FORMULA_SURFACE"}, &CSkinModelFactory::PreFormulaSurface);
  add({"FUNCTION_INVOKE_ACTION"}, &CSkinModelFactory::PreFunctionInvokeAction);
  add({"ACTION"}, &CSkinModelFactory::PreAction);
  add({"ACTION_TRIGGER"}, &CSkinModelFactory::PreActionTrigger);
  add({"PARAM_ANIMATOR", "CURVE_FROM_PARAM_OVER_TIME"}, &CSkinModelFactory::PreParamSource);
  add({"CURVE_VALUE_PARAM"}, &CSkinModelFactory::PreCurveValueParam);
  add({"SURFACE_FROM_CURVE_OVER_TIME"}, &CSkinModelFactory::PreCurveSource);
  add({"SURFACE_VALUE_PARAM"}, &CSkinModelFactory::PreSurfaceValueParam);
  add({"CONST_PROPERTY_SELECTOR", "CONST_PARAM_SELECTOR", "PROPERTY_SELECTOR", "PARAM_SELECTOR", "PERSISTENT_PARAMS",
       "PERSISTENT_OBJECTS", "REQUIRED_OBJECTS"},
      &CSkinModelFactory::PreObjectLists);
  add({"CONST_STRING_SELECTOR", "STRING_SELECTOR"}, &CSkinModelFactory::PreStringLists);
  add({"EXPOSED_OBJECTS"}, &CSkinModelFactory::PreExposedObjects);
  add({"GROUP"}, &CSkinModelFactory::PreGroup);
  add({"SCRIPT"}, &CSkinModelFactory::PreRequires);
  RegisterCollectionPrePassHandlers();
}

// Gives the model its name already in the pre-pass. A missing id sets an empty name here, whereas
// ReadModelAttributes leaves the name alone in that case.
bool CSkinModelFactory::ReadRootModelIdentifier(const Attributes& attributes)
{
  m_model->SetName(TextOf(attributes, "id"));
  return true;
}

// Records an object by its own flags, even if nothing refers to it. persistent="true" alone puts
// it in the exposure set, exposed="true" puts it in the export list as well, and with neither flag
// it depends on being named elsewhere.
void CSkinModelFactory::ApplyPersistentOrExposed(const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  if (id == nullptr)
    return;
  const bool exposed = ReadBoolAttribute(attributes, "exposed");
  if (exposed || ReadBoolAttribute(attributes, "persistent"))
    GetExposure().Add(id);
  if (exposed)
    GetExportList().Add(id);
}

// Both ends are required. The strings are filled even on failure, so callers have to go by the
// result. The message starts with the name of the element being parsed, which lets the link
// handlers share this check.
bool CSkinModelFactory::ReadLinkEnds(const Attributes& attributes, std::string& from, std::string& to)
{
  from = TextOf(attributes, "from");
  to = TextOf(attributes, "to");
  if (!from.empty() && !to.empty())
    return true;
  // One attribute is named per message: with just "from" missing it says "from", and with "to" or
  // both missing it says "to".
  const char* missing = from.empty() && !to.empty() ? "from" : "to";
  Error(std::string(m_parser->GetCurrentElementName()) + ": invalid link, missing " + missing + " attribute.");
  return false;
}

// Same check as ReadLinkEnds for the id1 and id2 of a connection; when both are missing the
// message names id2.
bool CSkinModelFactory::ReadConnectionEnds(const Attributes& attributes, std::string& first, std::string& second)
{
  first = TextOf(attributes, "id1");
  second = TextOf(attributes, "id2");
  if (!first.empty() && !second.empty())
    return true;
  const char* missing = first.empty() && !second.empty() ? "id1" : "id2";
  Error(std::string(m_parser->GetCurrentElementName()) + ": invalid connection, missing " + missing + " attribute.");
  return false;
}

// The pre-pass records the ends a link or connection names and goes on: a
// missing end is reported once, by the second pass that builds the element,
// so that the rest of the second pass's errors reach the author in the same
// load.
bool CSkinModelFactory::PreLinkEnds(const Attributes& attributes)
{
  GetExposure().Add(TextOf(attributes, "from"));
  GetExposure().Add(TextOf(attributes, "to"));
  return true;
}

// The ends are lists here, so their identifiers are recorded one by one; a missing end adds
// nothing.
bool CSkinModelFactory::PreMultiLinkEnds(const Attributes& attributes)
{
  AddIdList(TextOf(attributes, "from"));
  AddIdList(TextOf(attributes, "to"));
  return true;
}

bool CSkinModelFactory::PreConnectionEnds(const Attributes& attributes)
{
  GetExposure().Add(TextOf(attributes, "id1"));
  GetExposure().Add(TextOf(attributes, "id2"));
  return true;
}

bool CSkinModelFactory::PrePersistentOrExposed(const Attributes& attributes)
{
  ApplyPersistentOrExposed(attributes);
  return true;
}

// For OpenUrl the argument may be a literal or an identifier. 'home' in single quotes is literal
// text and is not recorded, while home without quotes names an object the action needs. Other
// functions record nothing here.
bool CSkinModelFactory::PreFunctionInvokeAction(const Attributes& attributes)
{
  const char* url = attributes.GetValue("arg_url");
  if (std::strcmp(TextOf(attributes, "function"), "OpenUrl") == 0 && url != nullptr && !IsQuotedLiteral(url))
    GetExposure().Add(url);
  return true;
}

bool CSkinModelFactory::PreAction(const Attributes& attributes)
{
  const char* type = TextOf(attributes, "type");
  // An action without a type counts as a script if it has script text. With neither, the empty
  // type goes to FindActionType like any other name.
  const bool script = std::strcmp(type, "Script") == 0 || (*type == '\0' && *TextOf(attributes, "script") != '\0');
  bool result = true;
  if (script)
    AddIdListExported(attributes.GetValue("requires"));
  else if (CCustomActionType* actionType = FindActionType(type))
    result = actionType->PreProcess(attributes);
  else
  {
    Error(std::string(type) + ": unkown action type");
    // Leaves before the flags are applied, so an action of unknown type is not recorded by its own
    // id. A known type whose PreProcess fails still is.
    return false;
  }
  ApplyPersistentOrExposed(attributes);
  return result;
}

// Both event attributes are split as lists, and what "requires" names is exported too. The
// condition is scanned last, so an invalid formula fails the element but keeps the identifiers
// already recorded.
bool CSkinModelFactory::PreActionTrigger(const Attributes& attributes)
{
  AddIdAttribute(attributes, "action_id");
  AddIdList(attributes.GetValue("event_id"));
  AddIdList(attributes.GetValue("event_ids"));
  AddIdListExported(attributes.GetValue("requires"));
  if (const char* condition = attributes.GetValue("condition_formula"))
    return ScanFormulaIds(condition, "ACTION_TRIGGER");
  return true;
}

// Builds the formula just to learn which names it uses, then discards it. Takes ownership of the
// pointer; null means the text could not be parsed, which is logged under the given name.
template <class Parametrized>
bool CSkinModelFactory::ScanParametrized(Parametrized* parametrized, const char* name)
{
  const std::unique_ptr<Parametrized> formula(parametrized);
  if (formula == nullptr)
  {
    Error(std::string(name != nullptr ? name : "") + ": cannot create object (invalid formula)");
    return false;
  }
  // Parameters, then curves, then surfaces.
  const auto addAll = [this](Containers::IConstValueIterator<const char*>* iterator) {
    // The iterator belongs to this lambda and is deleted after the walk; a null one counts as an
    // empty list.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(iterator);
    if (names != nullptr)
      for (names->Start(); !names->IsDone(); names->Next())
        GetExposure().Add(names->GetCurrent());
  };
  addAll(formula->CreateParametersIterator());
  addAll(formula->CreateFunctionParametersIterator());
  addAll(formula->CreateBinaryFunctionParametersIterator());
  return true;
}

// The three overloads differ in the number of free variables. A constant has none; the others hand
// x, or x and y, to the builder so that these are not taken for object identifiers.
bool CSkinModelFactory::ScanFormulaIds(const char* formula, const char* name)
{
  return ScanParametrized(CreateParametrizedConstantFromFormula(formula), name);
}

bool CSkinModelFactory::ScanFormulaIds(const char* formula, const char* name, const char* x)
{
  return ScanParametrized(CreateParametrizedFunctionFromFormula(formula, x), name);
}

bool CSkinModelFactory::ScanFormulaIds(const char* formula, const char* name, const char* x, const char* y)
{
  return ScanParametrized(CreateParametrizedBinaryFunctionFromFormula(formula, x, y), name);
}

// Without an id there is nothing to scan for, and the element passes. An invalid formula makes the
// result false, but the flags are still applied.
bool CSkinModelFactory::PreFormulaParam(const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  const bool scanned = id == nullptr || *id == '\0' || ScanFormulaIds(attributes.GetValue("formula"), id);
  ApplyPersistentOrExposed(attributes);
  return scanned;
}

// The free variable is fixed as "x": in gain*x the name to record is gain, and an object called x
// cannot be reached from such a formula.
bool CSkinModelFactory::PreFormulaCurve(const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  const bool scanned = id == nullptr || *id == '\0' || ScanFormulaIds(attributes.GetValue("formula"), id, "x");
  ApplyPersistentOrExposed(attributes);
  return scanned;
}

// Same as for curves, with both "x" and "y" reserved as free variables.
bool CSkinModelFactory::PreFormulaSurface(const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  const bool scanned = id == nullptr || *id == '\0' || ScanFormulaIds(attributes.GetValue("formula"), id, "x", "y");
  ApplyPersistentOrExposed(attributes);
  return scanned;
}

bool CSkinModelFactory::PreParamSource(const Attributes& attributes)
{
  AddIdAttribute(attributes, "param_id");
  ApplyPersistentOrExposed(attributes);
  return true;
}

bool CSkinModelFactory::PreCurveValueParam(const Attributes& attributes)
{
  AddIdAttribute(attributes, "curve_id");
  AddIdAttribute(attributes, "x_param_id");
  ApplyPersistentOrExposed(attributes);
  return true;
}

bool CSkinModelFactory::PreCurveSource(const Attributes& attributes)
{
  AddIdAttribute(attributes, "curve_id");
  ApplyPersistentOrExposed(attributes);
  return true;
}

// The surface and both coordinate parameters are recorded separately, so one that is left out does
// not affect the others.
bool CSkinModelFactory::PreSurfaceValueParam(const Attributes& attributes)
{
  AddIdAttribute(attributes, "surface_id");
  AddIdAttribute(attributes, "x_param_id");
  AddIdAttribute(attributes, "y_param_id");
  ApplyPersistentOrExposed(attributes);
  return true;
}

// Serves elements that use object_ids and elements that use param_ids; whichever is absent adds
// nothing.
bool CSkinModelFactory::PreObjectLists(const Attributes& attributes)
{
  AddIdList(attributes.GetValue("object_ids"));
  AddIdList(attributes.GetValue("param_ids"));
  return true;
}

bool CSkinModelFactory::PreStringLists(const Attributes& attributes)
{
  AddIdList(attributes.GetValue("string_ids"));
  AddIdList(attributes.GetValue("param_ids"));
  return true;
}

bool CSkinModelFactory::PreExposedObjects(const Attributes& attributes)
{
  AddIdListExported(attributes.GetValue("object_ids"));
  return true;
}

// Members are recorded as written, patterns included: "a;osc*" adds "a" and "osc*". The group's
// own id is added just for its flags, and CreateGroup skips a group whose id is not exposed.
bool CSkinModelFactory::PreGroup(const Attributes& attributes)
{
  AddIdList(attributes.GetValue("object_ids"));
  ApplyPersistentOrExposed(attributes);
  return true;
}

bool CSkinModelFactory::PreRequires(const Attributes& attributes)
{
  AddIdListExported(attributes.GetValue("requires"));
  return true;
}

// param_ids wins whenever it is present, even if empty, and object_ids is then ignored. The
// pre-pass differs in that PreObjectLists records both.
bool CSkinModelFactory::AddPersistentObjects(const Attributes& attributes)
{
  const char* ids = attributes.GetValue("param_ids");
  AddIdList(ids != nullptr ? ids : attributes.GetValue("object_ids"), m_persistence);
  return true;
}

// Fills the export list alone; without a pre-pass the "*" added by RunSecondPass already stands
// for the exposure set.
bool CSkinModelFactory::AddExposedObjects(const Attributes& attributes)
{
  // After a pre-pass the export list holds these already.
  if (!m_prePassDone)
    AddIdList(attributes.GetValue("object_ids"), GetExportList());
  return true;
}

bool CSkinModelFactory::ReadModelAttributes(const Attributes& attributes, bool skipStoring)
{
  m_skipStoring = skipStoring;
  // The model is switched off at the root element, before the elements inside it are handled.
  m_model->SetEnabled(false);
  ScriptEngineOptions options;
  options.useJIT = ReadDefaultTrueAttribute(attributes, "script_jit_enabled");
  options.autoGarbageCollect = ReadDefaultTrueAttribute(attributes, "script_gc_enabled");
  m_model->SetScriptEngineOptions(options);
  // Reaches the objects that are in the dictionary at this point, before the document's own
  // elements have added theirs.
  ApplyRefreshTimes(attributes);
  if (const char* id = attributes.GetValue("id"))
    m_model->SetName(id);
  // Created on demand: a document that does not refer to "alive" gets no such parameter, and
  // neither does a build with m_target set.
  if (m_target == nullptr && GetExposure().IsExposed("alive"))
    (void)AddAliveParam();
  if (m_target == nullptr && m_guiCapture != nullptr)
    AddGuiCaptureObjects();
  return true;
}

// An object's own attribute beats the model-wide one, and -1 means "not given" for both. With
// refresh_time_ms="50" and level_refresh_time="10", the object "level" gets 10 and the others that
// have a refresh time get 50. With neither attribute an object keeps its present time.
void CSkinModelFactory::ApplyRefreshTimes(const Attributes& attributes)
{
  const int modelRefresh = ReadIntAttribute(attributes, "refresh_time_ms", -1);
  const IAppObjectsDictionary& objects = m_model->GetObjects();
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
  if (names == nullptr)
    return;
  for (names->Start(); !names->IsDone(); names->Next())
  {
    const char* id = names->GetCurrent();
    Runtime::IDynamicObject* object = id != nullptr ? objects.GetObject(id) : nullptr;
    auto* refresh =
        object != nullptr ? static_cast<Core::IRefreshTime*>(object->GetInterface(Ids::kIRefreshTime)) : nullptr;
    // Objects that do not offer the refresh interface are passed over, as are names without an
    // object.
    if (refresh == nullptr)
      continue;
    const int own = ReadIntAttribute(attributes, (std::string(id) + "_refresh_time").c_str(), -1);
    if (own != -1)
      refresh->SetRefreshTime(own);
    else if (modelRefresh != -1)
      refresh->SetRefreshTime(modelRefresh);
  }
}

// Exposes the model's enabled state as a writable parameter. The changed event is passed along so
// that listeners also hear of a SetEnabled made directly on the model.
bool CSkinModelFactory::AddAliveParam()
{
  using CAlive = DataModel::TCaptureValueWrapper<CSkinModel, IConstParamInfo, CParamInfo, bool, bool>;
  auto* alive =
      new CAlive(m_model, &CSkinModel::IsEnabled, &CSkinModel::SetEnabled, &m_model->GetEnabledChangedEvent());
  alive->GetWritableInfo() = CParamInfo(DataModel::Objects::kBoolean, "alive", nullptr, nullptr,
                                        new DataModel::Objects::CEnumToText("asleep;alive", 0, false), 0.0, 1.0, 1.0);
  return m_model->AddParam("alive", static_cast<DataModel::ICaptureParam*>(alive), &GetExposure(), 1);
}

// Requires m_guiCapture to be set, which ReadModelAttributes checks before the call.
void CSkinModelFactory::AddGuiCaptureObjects()
{
  CSkinModel& model = *m_model;
  ISkinModelExposure& exposure = GetExposure();
  // Wanted means that the document uses the identifier and that the dictionary has no object under
  // it yet, so an existing one is not replaced or added twice.
  const auto wanted = [&](const char* id) {
    return exposure.IsExposed(id) && model.GetObjects().GetObject(id) == nullptr;
  };
  using CCaptureAction = DataModel::Objects::TActionWrapper<Core::ICapture>;
  if (wanted("gui.BeginCapture"))
    (void)model.AddAction("gui.BeginCapture", new CCaptureAction(m_guiCapture, &Core::ICapture::BeginCapture),
                          &exposure, 1);
  if (wanted("gui.EndCapture"))
    (void)model.AddAction("gui.EndCapture", new CCaptureAction(m_guiCapture, &Core::ICapture::EndCapture), &exposure,
                          1);
  // Returns before the multiplexer is made, since it serves this parameter alone.
  if (!wanted("gui.capturing"))
    return;
  // The multiplexer is owned first, so that the parameter listening to it goes
  // before it at Clear.
  auto* changed =
      new CoreUtilities::CEventProviderMux(m_guiCapture->GetBeginCaptureEvent(), m_guiCapture->GetEndCaptureEvent());
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(changed));
  using CCapturing = DataModel::TConstCaptureValueWrapper<Core::IConstCapture, IConstParamInfo, CParamInfo, bool>;
  Core::IConstCapture& capture = *m_guiCapture;
  // The capture has separate begin and end events. The multiplexer joins them into the single
  // change event the wrapper takes, so the value is announced on both.
  auto* capturing = new CCapturing(&capture, &Core::IConstCapture::IsCapturing, changed);
  capturing->GetWritableInfo() = CParamInfo(DataModel::Objects::kBoolean, "User Capture", nullptr,
                                            "Reflects the state of GUI user capture", nullptr, 0.0, 1.0, 0.0);
  (void)model.AddConstParam("gui.capturing", static_cast<const DataModel::IConstCaptureParam*>(capturing), &exposure,
                            1);
}
} // namespace Korva::AppEngine
