// The MODEL elements that give a model behaviour: actions (scripts, typed
// actions, the OpenUrl function), the triggers that run an action when an
// event fires, and timers.
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/CustomActions/CCustomActionType.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/SkinModel/CActionTrigger.h"
#include "Korva/AppEngine/SkinModel/CAppEngineTimer.h"
#include "Korva/AppEngine/SkinModel/COpenUrlFunctionWrapperCommand.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Params/CConstantToCaptureParamAdapter.h"
#include "Korva/DataModel/Objects/Params/TParametrizedCaptureObject.h"
#include "Korva/Math/Formula/TParametrizedFunctionFormulaBuilder.h"

#include <cstring>
#include <memory>
#include <string>

#include "Korva/AppEngine/SkinModel/SkinModelListing.h"

namespace Korva::AppEngine {
namespace {
using Attributes = Containers::IConstNamedAttributes;
using CStart = Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>;
using DataModel::Objects::CAction;
using CCondition = DataModel::Objects::TParametrizedCaptureObject<
    Math::IConstant, DataModel::Objects::CConstantToCaptureParamAdapter,
    DataModel::TIConstCaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo>>;

constexpr int kOwned = 1;
constexpr char kNoScriptEngine[] = "no script engine available, cannot use script actions.";

const char* TextOf(const Attributes& attributes, const char* name)
{
  const char* text = attributes.GetValue(name);
  return text != nullptr ? text : "";
}

bool IsEmpty(const Attributes& attributes, const char* name) { return *TextOf(attributes, name) == '\0'; }

// "'...'": the text between the quotes is the address itself.
bool IsQuotedLiteral(const std::string& text)
{
  return text.size() >= 2 && text.front() == '\'' && text.back() == '\'';
}

} // namespace

Core::ICommand* CSkinModelFactory::CompileScript(const char* script, const char* name)
{
  IAppScriptEngine* engine = GetScriptEngine();
  if (engine == nullptr || m_skipStoring || script == nullptr)
    return nullptr;
  return engine->CompileCommand(script, name, m_parser->GetCurrentFilePath(), m_parser->GetCurrentLine() - 1);
}

bool CSkinModelFactory::CreateFunctionInvokeAction(const Attributes& attributes)
{
  const std::string id = TextOf(attributes, "id");
  if (id.empty())
  {
    Error("Cannot create action, id field is empty.");
    return false;
  }
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  const std::string function = TextOf(attributes, "function");
  if (function.empty())
  {
    Error("Cannot create action, 'function' field is empty.");
    return false;
  }
  if (function != "OpenUrl")
  {
    Error(function + ": unkown function");
    return false;
  }
  const char* url = attributes.GetValue("arg_url");
  if (url == nullptr)
  {
    Error("Cannot create action, 'arg_url' field is empty.");
    return false;
  }
  CSkinModel& target = GetModel();
  // Clicked long after the build, whose log may be gone by then.
  auto* command = new COpenUrlFunctionWrapperCommand(GetRunLog());
  target.AddDisconnectHandler(command, 0);
  const std::string text = url;
  if (IsQuotedLiteral(text))
  {
    auto* literal = new DataModel::Objects::CCaptureString();
    literal->SetValue(text.substr(1, text.size() - 2).c_str());
    target.AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CCaptureString>(literal));
    command->Connect(*literal);
  }
  else
    AddLinkCommand(new TConnectByRefCommand<COpenUrlFunctionWrapperCommand, DataModel::IConstCaptureString>(
        GetObjects(), command, &COpenUrlFunctionWrapperCommand::Connect, url));
  auto* action = new CAction(command, /*owned=*/true);
  (void)target.AddAction(id.c_str(), static_cast<DataModel::Objects::IConstAction*>(action), &GetExposure(), kOwned);
  return true;
}

bool CSkinModelFactory::CreateAction(const Attributes& attributes)
{
  const char* type = attributes.GetValue("type");
  const bool typeGiven = type != nullptr && *type != '\0';
  const bool isScript = typeGiven ? std::strcmp(type, "Script") == 0 : !IsEmpty(attributes, "script");
  if (isScript)
    return CreateScriptAction(attributes);
  CCustomActionType* actionType = FindActionType(typeGiven ? type : nullptr);
  if (actionType == nullptr)
  {
    Error(std::string(TextOf(attributes, "type")) + ": unkown action type");
    return false;
  }
  const bool made = actionType->CreateAction(attributes);
  if (!IsEmpty(attributes, "id"))
    RecordValueObjectFlags(attributes, TextOf(attributes, "id"));
  return made;
}

bool CSkinModelFactory::CreateScriptAction(const Attributes& attributes)
{
  if (GetScriptEngine() == nullptr)
  {
    Error(kNoScriptEngine);
    return false;
  }
  const std::string id = TextOf(attributes, "id");
  if (id.empty())
  {
    Error("cannot create script action, id field is empty");
    return false;
  }
  if (!m_prePassDone)
    AddIdList(attributes.GetValue("requires"), GetExportList());
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  auto* action = new CAction(CompileScript(attributes.GetValue("script"), id.c_str()), /*owned=*/true);
  (void)ExposeEnableParam(*action, attributes, "");
  (void)ReadObjectInfoAttributes(action->GetWritableInfo(), attributes, "", m_log);
  (void)GetModel().AddAction(id.c_str(), static_cast<DataModel::Objects::IConstActionWrapper*>(action),
                                &GetExposure(), kOwned);
  RecordValueObjectFlags(attributes, id.c_str());
  return true;
}

bool CSkinModelFactory::CreateActionTrigger(const Attributes& attributes)
{
  if (IsEmpty(attributes, "action_id") && IsEmpty(attributes, "script"))
  {
    Error("Cannot create action trigger: empty 'action_id' and 'script' attributes.");
    return false;
  }
  if (IsEmpty(attributes, "event_id") && IsEmpty(attributes, "event_ids"))
  {
    Error("Cannot create action trigger: 'event_id' field is empty.");
    return false;
  }
  CSkinModel& target = GetModel();
  CAction* scriptAction = nullptr;
  if (const char* script = attributes.GetValue("script"))
  {
    if (GetScriptEngine() == nullptr)
      Error(kNoScriptEngine);
    else
    {
      if (!m_prePassDone)
        AddIdList(attributes.GetValue("requires"), GetExportList());
      scriptAction = new CAction(CompileScript(script, nullptr), /*owned=*/true);
      target.AddDisconnectHandler(scriptAction, kOwned);
    }
  }
  bool result = true;
  CCondition* condition = nullptr;
  if (const char* formula = attributes.GetValue("condition_formula"))
  {
    if (auto* parametrized = ::CreateParametrizedConstantFromFormula(formula))
    {
      condition = new CCondition(parametrized);
      QueueFormulaVariables(*condition);
      target.AddDisconnectHandler(condition, kOwned);
    }
    else
    {
      Error("Cannot create action trigger, invalid condition formula.");
      result = false;
    }
  }
  const std::string events = IsEmpty(attributes, "event_ids") ? TextOf(attributes, "event_id")
                                                              : TextOf(attributes, "event_ids");
  const bool async = ReadBoolAttribute(attributes, "async");
  ForEachListed(events, [&](const std::string& eventId) {
    auto* trigger = new CActionTrigger(target.GetThreadInvoker(), m_guiCapture, async, condition, scriptAction);
    target.AddPausable(trigger, kOwned);
    if (scriptAction == nullptr)
      AddLinkCommand(new TConnectCommand<CActionTrigger, DataModel::Objects::IConstAction>(GetObjects(), trigger, &CActionTrigger::SetAction,
                                                                         TextOf(attributes, "action_id")));
    AddLinkCommand(new TConnectCommand<CActionTrigger, Core::IEventProvider>(GetObjects(), trigger,
                                                                             &CActionTrigger::SetEvent, eventId.c_str()));
  });
  return result;
}

bool CSkinModelFactory::CreateTimer(const Attributes& attributes)
{
  const std::string id = TextOf(attributes, "id");
  if (id.empty())
  {
    Error("Cannot create timer, id field is empty.");
    return false;
  }
  CSkinModel& target = GetModel();
  auto* timer = new CAppEngineTimer(GetTimerProvider());
  (void)ExposeEnableParam(*timer, attributes, "");
  (void)ExposeRefreshTimeParam(*timer, attributes);
  timer->SetRepeats(ReadDefaultTrueAttribute(attributes, "repeats"));
  (void)target.AddEventProvider((id + ".elapsed").c_str(), &timer->GetElapsedEvent(), &GetExposure(), 0);
  target.AddPausable(timer, kOwned);
  return true;
}

void CSkinModelFactory::RegisterActionHandlers()
{
  CSkinParser& parser = *m_parser;
  const auto add = [this, &parser](const char* name, bool (CSkinModelFactory::*handler)(const Attributes&)) {
    parser.AddStartElementHandler(name, new CStart(this, handler));
  };
  add("FUNCTION_INVOKE_ACTION", &CSkinModelFactory::CreateFunctionInvokeAction);
  add("ACTION", &CSkinModelFactory::CreateAction);
  add("ACTION_TRIGGER", &CSkinModelFactory::CreateActionTrigger);
  add("TIMER", &CSkinModelFactory::CreateTimer);
}
} // namespace Korva::AppEngine
