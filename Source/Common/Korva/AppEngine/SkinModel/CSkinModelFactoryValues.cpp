// The MODEL elements that declare value objects: parameters, curves,
// surfaces and strings, stored, computed from a formula, animated, sampled
// over time or read from a curve or surface. Each handler makes one object,
// describes it from the element's attributes, gives it to the model (which
// owns it from then on, also when the add is refused) and queues the
// connections to the objects it names for the link stage.
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/SkinModel/CEventConnector.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurveValueParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureParamAnimation.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Curves/CCaptureSurfaceFromCurveOverTime.h"
#include "Korva/DataModel/Objects/Curves/CCaptureSurfaceValueParam.h"
#include "Korva/DataModel/Objects/Params/CConstantToCaptureParamAdapter.h"
#include "Korva/DataModel/Objects/Curves/CCurveFromParamOverTime.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/TParametrizedCaptureObject.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Formula/TParametrizedFunctionFormulaBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

namespace Korva::AppEngine {
namespace {
// A skin that gives a default and leaves "max" out means a range holding
// that default: the description's own maximum (0 when nothing set it) would
// clip the default away and pin every control of the parameter at its
// minimum. The range then ends at 1, the usual unit range, or at the default
// when that lies further.
void FitRangeToDefault(DataModel::Objects::IParamInfo& info, const Containers::IConstNamedAttributes& attributes)
{
  // Only the presence of "max" counts, so a maximum the skin states stands even when the default
  // lies above it.
  if (attributes.GetValue("max") != nullptr || attributes.GetValue("default") == nullptr)
    return;
  // The default is read back from the description, so this has to run after
  // ReadParamInfoAttributes has filled it in.
  const double wanted = info.GetDefault();
  // With a maximum of 0, a default of 0.4 moves the maximum to 1 and a default of 20 moves it to
  // 20. A default of 0 or -3 does not exceed the maximum and changes nothing, and neither does an
  // infinite or NaN default.
  if (std::isfinite(wanted) && wanted > info.GetMax())
    info.SetMax(std::max(1.0, wanted));
}
using Attributes = Containers::IConstNamedAttributes;
using CStart = Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>;
using DataModel::IConstCaptureCurve;
using DataModel::IConstCaptureParam;
using DataModel::IConstCaptureSurface;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstSurfaceInfo;

using CFormulaParam = DataModel::Objects::TParametrizedCaptureObject<
    Math::IConstant, DataModel::Objects::CConstantToCaptureParamAdapter,
    DataModel::TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
using CFormulaCurve =
    DataModel::Objects::TParametrizedCaptureObject<Math::IFunction, DataModel::Objects::CCaptureCurve,
                                                   DataModel::TIConstCaptureObjectWrapper<const Math::IFunction&,
                                                                                          IConstCurveInfo>>;
using CFormulaSurface = DataModel::Objects::TParametrizedCaptureObject<
    Math::IBinaryFunction, DataModel::Objects::CCaptureSurface,
    DataModel::TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>>;

// Passed with an add or a registration to hand the object over to the model. Where an object
// already belongs to the model through an earlier call, the further registrations pass 0, so that
// it has a single owner.
constexpr int kOwned = 1;
// The time span, in milliseconds, of a history whose element has no "duration_ms".
constexpr int kDefaultHistoryMs = 5000;

// Turns an absent attribute into an empty text, so the result can go to strcmp or a std::string
// without a null check. Code that must tell absent from empty calls GetValue itself.
const char* TextOf(const Attributes& attributes, const char* name)
{
  const char* text = attributes.GetValue(name);
  return text != nullptr ? text : "";
}

// An absent attribute and an empty one count the same here.
bool IsEmptyAttribute(const Attributes& attributes, const char* name) { return *TextOf(attributes, name) == '\0'; }

// The animator's forced type: boolean 0, integer and enumeration 1, any
// other text real.
int ParamTypeOf(const char* text)
{
  // The comparison is exact and case-sensitive: "Boolean" is not "boolean" and ends up as real.
  if (std::strcmp(text, "boolean") == 0)
    return DataModel::Objects::kBoolean;
  if (std::strcmp(text, "integer") == 0 || std::strcmp(text, "enumeration") == 0)
    return DataModel::Objects::kInteger;
  return DataModel::Objects::kReal;
}

// Takes ownership of the iterator, so a caller can pass the result of a Create call directly. A
// null iterator means no names, and visit is then not called.
template <class Visit>
void ForEachName(Containers::IConstValueIterator<const char*>* iterator, Visit visit)
{
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(iterator);
  if (names == nullptr)
    return;
  for (names->Start(); !names->IsDone(); names->Next())
    visit(names->GetCurrent());
}
} // namespace

// Shared first step of the handlers that need nothing but an id. It copies the text into the
// caller's string, and treats an absent id like an empty one: the handler's own message is
// reported and false tells it to stop before it makes an object.
bool CSkinModelFactory::ReadValueObjectId(const Attributes& attributes, const char* emptyMessage, std::string& id)
{
  id = TextOf(attributes, "id");
  if (id.empty())
  {
    Error(emptyMessage);
    return false;
  }
  return true;
}

// The persistent mark is made on each call, while the export list grows only until m_prePassDone
// is set, so a later pass over the same elements does not add the id again.
void CSkinModelFactory::RecordValueObjectFlags(const Attributes& attributes, const char* id)
{
  if (ReadBoolAttribute(attributes, "persistent"))
    AddPersistentId(id);
  if (ReadBoolAttribute(attributes, "exposed") && !m_prePassDone)
    GetExportList().Add(id);
}

// Works for the three formula classes alike, as each offers ConnectParam, ConnectCurve and
// ConnectSurface. The names used in the formula are the ids of model objects, so a formula that
// uses two parameters and one curve queues three commands. The commands keep the bare address of
// the formula object, so call this only once the model has accepted it.
template <class Formula>
void CSkinModelFactory::QueueFormulaVariables(Formula& formula)
{
  const auto& parametrized = formula.GetParametrized();
  ForEachName(parametrized.CreateParametersIterator(), [&](const char* name) {
    AddLinkCommand(new TConnectByRefWithIdCommand<Formula, IConstCaptureParam>(GetObjects(), &formula,
                                                                                &Formula::ConnectParam, name));
  });
  ForEachName(parametrized.CreateFunctionParametersIterator(), [&](const char* name) {
    AddLinkCommand(new TConnectByRefWithIdCommand<Formula, IConstCaptureCurve>(GetObjects(), &formula,
                                                                                &Formula::ConnectCurve, name));
  });
  ForEachName(parametrized.CreateBinaryFunctionParametersIterator(), [&](const char* name) {
    AddLinkCommand(new TConnectByRefWithIdCommand<Formula, IConstCaptureSurface>(GetObjects(), &formula,
                                                                                  &Formula::ConnectSurface, name));
  });
}

// The steps run in a fixed order: describe, fit the range, set the value, add to the model, record
// the flags, and connect the script last.
bool CSkinModelFactory::CreateParam(const Attributes& attributes)
{
  std::string id;
  if (!ReadValueObjectId(attributes, "Cannot create parameter, id field is empty.", id))
    return false;
  // An id that is not exposed is skipped on purpose, so the handler reports success without making
  // anything.
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  auto* param = new DataModel::Objects::CCaptureParam();
  // Only the exact text "false" lets values leave the range.
  param->SetClip(std::strcmp(TextOf(attributes, "clip_value"), "false") != 0);
  // A failed description is remembered and not returned at once: until the add below nobody owns
  // the parameter, and leaving here would leak it.
  const bool described = ReadParamInfoAttributes(param->GetWritableInfo(), attributes, "");
  // Must come before the value is set. With clipping on and a maximum still at 0, a default of 0.4
  // would be clipped to 0.
  FitRangeToDefault(param->GetWritableInfo(), attributes);
  param->SetValue(param->GetInfo().GetDefault());
  // From this call on the parameter is the model's, also on failure, so the failing path neither
  // deletes it nor touches it again.
  if (!GetModel().AddParam(id.c_str(), param, &GetExposure(), kOwned))
    return false;
  RecordValueObjectFlags(attributes, id.c_str());
  if (!described)
    return false;
  // Connected after the default became the value, so that first SetValue does not run the script.
  // A parameter whose description failed stays in the model but never gets here.
  if (const char* script = attributes.GetValue("on_value_changed_script"))
    ConnectValueChangedScript(*param, id.c_str(), script);
  return true;
}

// Joins the parameter's change event to the compiled script. A script that yields no command
// leaves the parameter unconnected, and CreateParam still succeeds.
void CSkinModelFactory::ConnectValueChangedScript(DataModel::Objects::CCaptureParam& param, const char* id,
                                                  const char* script)
{
  Core::ICommand* command = CompileScript(script, id);
  if (command == nullptr)
    return;
  CSkinModel& target = GetModel();
  // The connector is given only a reference to the command, so the command needs an owner of its
  // own. The adapter lets the model keep it among its owned objects.
  target.AddOwnedObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
  // Registering the connector as a disconnect handler ties the event connection to the model's own
  // disconnect, and kOwned passes the connector to the model.
  target.AddDisconnectHandler(new CEventConnector(param.GetValueChangedEvent(), *command), kOwned);
}

bool CSkinModelFactory::CreateFormulaParam(const Attributes& attributes)
{
  std::string id;
  if (!ReadValueObjectId(attributes, "Cannot create param, id field is empty.", id))
    return false;
  // Parsed before the filter: an invalid formula is reported even when
  // nobody uses the identifier.
  const char* text = attributes.GetValue("formula");
  // A missing formula gives null just as an unreadable one does, so both end in the same error.
  // The unique_ptr frees a parsed formula when the id turns out not to be exposed.
  std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
      text != nullptr ? ::CreateParametrizedConstantFromFormula(text) : nullptr);
  if (formula == nullptr)
  {
    Error("Cannot create param, invalid formula.");
    return false;
  }
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  // release() hands the parsed formula to the parameter object; the local pointer is null from
  // here on.
  auto* param = new CFormulaParam(formula.release());
  const bool described = ReadParamInfoAttributes(param->GetWritableInfo(), attributes, "");
  if (!GetModel().AddConstParam(id.c_str(), static_cast<ParamForms::ConstWrapper*>(param), &GetExposure(), kOwned))
    return false;
  RecordValueObjectFlags(attributes, id.c_str());
  // Queued only after a successful add, because the commands refer to the parameter by address. A
  // failed description does not prevent it: the parameter is in the model and still needs its
  // inputs.
  QueueFormulaVariables(*param);
  return described;
}

// The animator is itself a parameter of the model, stored under "id", and is connected at the link
// stage to the parameter that "param_id" names.
bool CSkinModelFactory::CreateParamAnimator(const Attributes& attributes)
{
  // Both ids are checked before anything is made, so the link command below is never queued with
  // an empty target.
  if (IsEmptyAttribute(attributes, "id") || IsEmptyAttribute(attributes, "param_id"))
  {
    Error("Cannot create parameter animator, id or param_id field is empty.");
    return false;
  }
  const std::string id = TextOf(attributes, "id");
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  auto* animator = new DataModel::Objects::CCaptureParamAnimation(GetTimerProvider());
  (void)ReadObjectInfoAttributes(animator->GetWritableInfo(), attributes, "", m_log);
  // Without a "type" the animator gets no override. With one, "enumeration" forces integer, and a
  // word that is not listed, such as "float", forces real.
  if (!IsEmptyAttribute(attributes, "type"))
    animator->SetTypeOverride(ParamTypeOf(TextOf(attributes, "type")));
  if (!GetModel().AddParam(id.c_str(), static_cast<ParamForms::Wrapper*>(animator), &GetExposure(), kOwned))
    return false;
  RecordValueObjectFlags(attributes, id.c_str());
  // The 0 leaves ownership where AddParam put it; the model only learns that it can pause this
  // object.
  GetModel().AddPausable(animator, 0);
  using DataModel::Objects::CCaptureParamAnimation;
  AddLinkCommand(new TConnectByRefCommand<CCaptureParamAnimation, DataModel::ICaptureParam>(
      GetObjects(), animator, &CCaptureParamAnimation::Connect, TextOf(attributes, "param_id")));
  // Both helpers run before their results are combined, so a failure of the first does not keep
  // the second parameter from being exposed.
  const bool refreshRead = ExposeRefreshTimeParam(*animator, attributes);
  const bool enableRead = ExposeEnableParam(*animator, attributes, "");
  // -1 stands for an absent attribute, so a written "-1" is ignored as well, while 0 and other
  // negative numbers are passed on to SetDuration.
  const int duration = ReadIntAttribute(attributes, "duration_ms", -1);
  if (duration != -1)
    animator->SetDuration(duration);
  return refreshRead && enableRead;
}

// The element describes three things at once: the curve by plain attribute names, its x axis by
// names starting with "x_" and its y axis by names starting with "y_".
bool CSkinModelFactory::CreateCurve(const Attributes& attributes)
{
  std::string id;
  if (!ReadValueObjectId(attributes, "Cannot create curve, id field is empty.", id))
    return false;
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  auto* curve = new DataModel::Objects::CCaptureCurve();
  DataModel::Objects::CCurveInfo& info = curve->GetWritableInfo();
  // Each result goes into its own variable, so that a failed read does not skip the ones after it,
  // as a single chain of && would.
  const bool described = ReadObjectInfoAttributes(info, attributes, "", m_log);
  const bool xRead = ReadParamInfoAttributes(info.GetXInfo(), attributes, "x_");
  const bool yRead = ReadParamInfoAttributes(info.GetYInfo(), attributes, "y_");
  // Until something sets another value, the curve is flat at the default of its y axis: a default
  // of 0.5 gives 0.5 for each x. The y description must therefore be read first.
  curve->SetValue(Math::CConstantFunction(info.GetYInfo().GetDefault()));
  // A refused add does not end the handler here, unlike in CreateParam: the flags are recorded all
  // the same and the refusal shows only in the result.
  const bool added =
      GetModel().AddCurve(id.c_str(), static_cast<DataModel::ICaptureCurve*>(curve), &GetExposure(), kOwned);
  RecordValueObjectFlags(attributes, id.c_str());
  return described && xRead && yRead && added;
}

bool CSkinModelFactory::CreateFormulaCurve(const Attributes& attributes)
{
  std::string id;
  if (!ReadValueObjectId(attributes, "Cannot create curve, id field is empty.", id))
    return false;
  const char* text = attributes.GetValue("formula");
  const char* variable = attributes.GetValue("variable");
  // Without a "variable" attribute the formula is written in x. As in CreateFormulaParam, it is
  // parsed ahead of the exposure check, so errors in unused curves show up too.
  std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> formula(
      text != nullptr ? ::CreateParametrizedFunctionFromFormula(text, variable != nullptr ? variable : "x")
                      : nullptr);
  if (formula == nullptr)
  {
    Error("Cannot create curve, invalid formula.");
    return false;
  }
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  auto* curve = new CFormulaCurve(formula.release());
  DataModel::Objects::CCurveInfo& info = curve->GetWritableInfo();
  const bool xRead = ReadParamInfoAttributes(info.GetXInfo(), attributes, "x_");
  const bool yRead = ReadParamInfoAttributes(info.GetYInfo(), attributes, "y_");
  // The cast selects the wrapper form of the add. On refusal the handler leaves before any link
  // command could refer to the curve.
  if (!GetModel().AddConstCurve(id.c_str(), static_cast<CurveForms::ConstWrapper*>(curve), &GetExposure(), kOwned))
    return false;
  RecordValueObjectFlags(attributes, id.c_str());
  QueueFormulaVariables(*curve);
  return xRead && yRead;
}

// Common body of the two elements that sample a source over time. History is the class that
// collects the samples, IConstX the read-only interface under which the model stores it, and
// Source the interface of the sampled object, whose id is in the attribute named by
// sourceAttribute.
template <class History, class IConstX, class Source>
bool CSkinModelFactory::CreateHistoryOverTime(const Attributes& attributes, const char* emptyMessage,
                                              const char* sourceAttribute)
{
  std::string id;
  if (!ReadValueObjectId(attributes, emptyMessage, id))
    return false;
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  // Checked before the history is made, since its constructor takes the timer provider by
  // reference.
  System::ITimerProvider* timers = GetTimerProvider();
  if (timers == nullptr)
  {
    // Sampling needs a clock; a model without one cannot hold a history.
    Error(id + ": cannot sample over time, the model has no timer.");
    return false;
  }
  // The history starts without its source, which may not be declared yet; Connect supplies it at
  // the link stage.
  auto* history = new History(nullptr, *timers);
  history->SetTimeSpan(ReadIntAttribute(attributes, "duration_ms", kDefaultHistoryMs));
  // The result is kept until the history has been added, because an early return at this point
  // would leave it without an owner.
  const bool refreshRead = ExposeRefreshTimeParam(*history, attributes);
  history->GetWritableInfo().SetDescription(attributes.GetValue("comment"));
  history->GetWritableInfo().SetName(attributes.GetValue("name"));
  // Has to come before ExposePausedParam, which takes the current state as the default of its
  // parameter.
  history->SetPaused(ReadBoolAttribute(attributes, "paused"));
  if (!AddConstWithDisconnect(id.c_str(), static_cast<const IConstX*>(history), history))
    return false;
  RecordValueObjectFlags(attributes, id.c_str());
  AddLinkCommand(new TConnectCommand<History, Source>(GetObjects(), history, &History::Connect,
                                                      attributes.GetValue(sourceAttribute)));
  // By now the history is in the model and its connection is queued; a refresh time that could not
  // be read only costs it the paused parameter and the handler its success.
  if (!refreshRead)
    return false;
  return ExposePausedParam(*history, attributes, id);
}

// Publishes the paused state of a history as a parameter of its own: a history with the id "level"
// gets "level.paused". The wrapper holds no state, but reads through IsPaused and writes through
// SetPaused.
template <class History>
bool CSkinModelFactory::ExposePausedParam(History& history, const Attributes& attributes, const std::string& id)
{
  const std::string pausedId = id + ".paused";
  // The derived id is filtered separately, so a history can be exposed while its paused parameter
  // is not, which counts as success.
  if (!GetExposure().IsExposed(pausedId.c_str()))
    return true;
  using CWrapper = DataModel::TCaptureValueWrapper<History, IConstParamInfo, CParamInfo, bool, bool>;
  // The wrapper keeps the address of the history without owning it, so the history has to be in
  // the model already.
  auto* param = new CWrapper(&history, &History::IsPaused, &History::SetPaused);
  CParamInfo& info = param->GetWritableInfo();
  // Set before the attributes are read, so it serves as a fallback that they can replace. The
  // range, texts, default and type come after them and therefore hold whatever the skin says.
  info.SetName(pausedId.c_str());
  const bool described = ReadObjectInfoAttributes(info, attributes, "paused.", m_log);
  info.SetMin(0.0);
  info.SetMax(1.0);
  // The texts follow the two values: 0 shows as "running" and 1 as "paused", in line with the
  // default set below.
  info.SetValueToText(new DataModel::Objects::CEnumToText("running;paused", 0, false), true);
  info.SetDefault(history.IsPaused() ? 1.0 : 0.0);
  info.SetType(DataModel::Objects::kBoolean);
  const bool added =
      GetModel().AddParam(pausedId.c_str(), static_cast<DataModel::ICaptureParam*>(param), &GetExposure(), kOwned);
  return described && added;
}

// The history and value-parameter objects are read-only objects that also
// disconnect with the model; they are added as plain objects and their
// disconnection registered beside, as the wrapper forms do.
template <class IConstX>
bool CSkinModelFactory::AddConstWithDisconnect(const char* id, const IConstX* object, Core::IDisconnect* disconnect)
{
  // The interface type picks the add at compile time. Whatever is neither a parameter nor a curve
  // goes to AddConstSurface, so a further kind of object needs a branch of its own.
  CSkinModel& target = GetModel();
  bool added = false;
  if constexpr (std::is_same_v<IConstX, IConstCaptureParam>)
    added = target.AddConstParam(id, object, &GetExposure(), kOwned);
  else if constexpr (std::is_same_v<IConstX, IConstCaptureCurve>)
    added = target.AddConstCurve(id, object, &GetExposure(), kOwned);
  else
    added = target.AddConstSurface(id, object, &GetExposure(), kOwned);
  // Registered only for an accepted object, and with 0, since the add has already made the model
  // its owner through the other interface.
  if (added)
    target.AddDisconnectHandler(disconnect, 0);
  return added;
}

bool CSkinModelFactory::CreateCurveFromParamOverTime(const Attributes& attributes)
{
  // One sample of a parameter is a number, so its history over time is a curve.
  return CreateHistoryOverTime<DataModel::Objects::CCurveFromParamOverTime, IConstCaptureCurve, IConstCaptureParam>(
      attributes, "Cannot create curve, id field is empty.", "param_id");
}

// Makes a parameter that reads a curve at the position given by another parameter. The two inputs
// are named by "curve_id" and "x_param_id".
bool CSkinModelFactory::CreateCurveValueParam(const Attributes& attributes)
{
  std::string id;
  if (!ReadValueObjectId(attributes, "Cannot create curve, id field is empty.", id))
    return false;
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  using DataModel::Objects::CCaptureCurveValueParam;
  auto* param = new CCaptureCurveValueParam();
  // The parameter is added before its inputs are looked at, so it stays in the model even when one
  // of them is missing and the handler fails.
  if (!AddConstWithDisconnect(id.c_str(), static_cast<const IConstCaptureParam*>(param), param))
    return false;
  const char* curve = attributes.GetValue("curve_id");
  const char* x = attributes.GetValue("x_param_id");
  if (curve != nullptr)
    AddLinkCommand(new TConnectCommand<CCaptureCurveValueParam, IConstCaptureCurve>(
        GetObjects(), param, &CCaptureCurveValueParam::SetCurve, curve));
  // Success needs both names. With "curve_id" alone, the curve connection is still queued, but the
  // handler reports the error and returns false.
  if (curve != nullptr && x != nullptr)
  {
    AddLinkCommand(new TConnectCommand<CCaptureCurveValueParam, IConstCaptureParam>(
        GetObjects(), param, &CCaptureCurveValueParam::SetInputParam, x));
    return true;
  }
  Error("Cannot create curve, an id field is missing.");
  return false;
}

bool CSkinModelFactory::CreateSurface(const Attributes& attributes)
{
  std::string id;
  if (!ReadValueObjectId(attributes, "Cannot create surface, id field is empty.", id))
    return false;
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  auto* surface = new DataModel::Objects::CCaptureSurface();
  DataModel::Objects::CSurfaceInfo& info = surface->GetWritableInfo();
  const bool described = ReadObjectInfoAttributes(info, attributes, "", m_log);
  const bool xRead = ReadParamInfoAttributes(info.GetXInfo(), attributes, "x_");
  const bool yRead = ReadParamInfoAttributes(info.GetYInfo(), attributes, "y_");
  const bool zRead = ReadParamInfoAttributes(info.GetZInfo(), attributes, "z_");
  // As with a curve, the start value is constant: a z default of 2 gives 2 at each point, which is
  // why the z description is read before this line.
  surface->SetValue(Math::CConstantBinaryFunction(info.GetZInfo().GetDefault()));
  // The refusal is carried to the result and does not cut the handler short, so the flags are
  // recorded either way.
  const bool added =
      GetModel().AddSurface(id.c_str(), static_cast<DataModel::ICaptureSurface*>(surface), &GetExposure(), kOwned);
  RecordValueObjectFlags(attributes, id.c_str());
  return described && xRead && yRead && zRead && added;
}

bool CSkinModelFactory::CreateFormulaSurface(const Attributes& attributes)
{
  std::string id;
  if (!ReadValueObjectId(attributes, "Cannot create surface, id field is empty.", id))
    return false;
  const char* text = attributes.GetValue("formula");
  const char* x = attributes.GetValue("x_variable");
  const char* y = attributes.GetValue("y_variable");
  // The two variable names fall back to x and y independently, so a skin may rename just one of
  // them.
  std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> formula(
      text != nullptr
          ? ::CreateParametrizedBinaryFunctionFromFormula(text, x != nullptr ? x : "x", y != nullptr ? y : "y")
          : nullptr);
  if (formula == nullptr)
  {
    Error("Cannot create surface, invalid formula.");
    return false;
  }
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  // The surface takes over the parsed formula and has no owner itself until AddConstSurface, so
  // the three reads below only note their failures.
  auto* surface = new CFormulaSurface(formula.release());
  DataModel::Objects::CSurfaceInfo& info = surface->GetWritableInfo();
  const bool xRead = ReadParamInfoAttributes(info.GetXInfo(), attributes, "x_");
  const bool yRead = ReadParamInfoAttributes(info.GetYInfo(), attributes, "y_");
  const bool zRead = ReadParamInfoAttributes(info.GetZInfo(), attributes, "z_");
  if (!GetModel().AddConstSurface(id.c_str(), static_cast<SurfaceForms::ConstWrapper*>(surface), &GetExposure(),
                                     kOwned))
    return false;
  RecordValueObjectFlags(attributes, id.c_str());
  QueueFormulaVariables(*surface);
  return xRead && yRead && zRead;
}

bool CSkinModelFactory::CreateSurfaceFromCurveOverTime(const Attributes& attributes)
{
  // One sample of a curve is a whole function of x, so its history over time is a surface.
  return CreateHistoryOverTime<DataModel::Objects::CCaptureSurfaceFromCurveOverTime, IConstCaptureSurface, IConstCaptureCurve>(
      attributes, "Cannot create surface, id field is empty.", "curve_id");
}

// The counterpart of CreateCurveValueParam with two positions: the surface is read at an x and a y
// that come from parameters.
bool CSkinModelFactory::CreateSurfaceValueParam(const Attributes& attributes)
{
  std::string id;
  if (!ReadValueObjectId(attributes, "Cannot create surface, id field is empty.", id))
    return false;
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  using DataModel::Objects::CCaptureSurfaceValueParam;
  auto* param = new CCaptureSurfaceValueParam();
  if (!AddConstWithDisconnect(id.c_str(), static_cast<const IConstCaptureParam*>(param), param))
    return false;
  // Queued in order up to the first absent end.
  const char* surface = attributes.GetValue("surface_id");
  const char* x = attributes.GetValue("x_param_id");
  const char* y = attributes.GetValue("y_param_id");
  if (surface != nullptr)
    AddLinkCommand(new TConnectCommand<CCaptureSurfaceValueParam, IConstCaptureSurface>(
        GetObjects(), param, &CCaptureSurfaceValueParam::SetSurface, surface));
  // Each condition repeats the ones before it. With "surface_id" and "y_param_id" but no
  // "x_param_id", only the surface is queued and the y name is not used.
  if (surface != nullptr && x != nullptr)
    AddLinkCommand(new TConnectCommand<CCaptureSurfaceValueParam, IConstCaptureParam>(
        GetObjects(), param, &CCaptureSurfaceValueParam::SetXParam, x));
  // Only the complete set of three names reaches the success return; otherwise the error below is
  // reported, with the parameter left in the model.
  if (surface != nullptr && x != nullptr && y != nullptr)
  {
    AddLinkCommand(new TConnectCommand<CCaptureSurfaceValueParam, IConstCaptureParam>(
        GetObjects(), param, &CCaptureSurfaceValueParam::SetYParam, y));
    return true;
  }
  Error("Cannot create surface, an id field is missing.");
  return false;
}

bool CSkinModelFactory::CreateString(const Attributes& attributes)
{
  std::string id;
  if (!ReadValueObjectId(attributes, "Cannot create string, id field is empty.", id))
    return false;
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  auto* string = new DataModel::Objects::CCaptureString();
  const bool described = ReadObjectInfoAttributes(string->GetWritableInfo(), attributes, "", m_log);
  // Set only when the attribute is present, so an empty "default" is stored as an empty text while
  // an absent one leaves the description as it was.
  if (const char* text = attributes.GetValue("default"))
    string->GetWritableInfo().SetDefault(text);
  // Taken after the default is final, so the string starts out with the text of its own
  // description.
  string->SetValue(string->GetInfo().GetDefault());
  // A refused identifier is reported by the dictionary; the result is the
  // description's alone.
  (void)GetModel().AddString(id.c_str(), static_cast<DataModel::ICaptureString*>(string), &GetExposure(), kOwned);
  RecordValueObjectFlags(attributes, id.c_str());
  return described;
}

// Binds the element names to their handlers. The names are what skins write, so changing one stops
// existing skins from reaching its handler. m_parser must be set before the call, and the parser
// sees only handlers added before it meets the element.
void CSkinModelFactory::RegisterValueHandlers()
{
  CSkinParser& parser = *m_parser;
  // The handlers share one signature, so a single member pointer type serves them all; a new value
  // element needs a handler of that form and one more line below.
  const auto add = [this, &parser](const char* name, bool (CSkinModelFactory::*handler)(const Attributes&)) {
    parser.AddStartElementHandler(name, new CStart(this, handler));
  };
  add("PARAM", &CSkinModelFactory::CreateParam);
  add("FORMULA_PARAM", &CSkinModelFactory::CreateFormulaParam);
  add("PARAM_ANIMATOR", &CSkinModelFactory::CreateParamAnimator);
  add("CURVE", &CSkinModelFactory::CreateCurve);
  add("FORMULA_CURVE", &CSkinModelFactory::CreateFormulaCurve);
  add("CURVE_FROM_PARAM_OVER_TIME", &CSkinModelFactory::CreateCurveFromParamOverTime);
  add("CURVE_VALUE_PARAM", &CSkinModelFactory::CreateCurveValueParam);
  add("SURFACE", &CSkinModelFactory::CreateSurface);
  add("FORMULA_SURFACE", &CSkinModelFactory::CreateFormulaSurface);
  add("SURFACE_FROM_CURVE_OVER_TIME", &CSkinModelFactory::CreateSurfaceFromCurveOverTime);
  add("SURFACE_VALUE_PARAM", &CSkinModelFactory::CreateSurfaceValueParam);
  add("STRING", &CSkinModelFactory::CreateString);
}
} // namespace Korva::AppEngine
