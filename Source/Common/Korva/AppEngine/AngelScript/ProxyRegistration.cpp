#include "Korva/AppEngine/AngelScript/ProxyRegistration.h"

#include "Korva/AngelScriptEngine/ScriptCalls.h"
#include "Korva/AppEngine/AngelScript/CASCollectionProxy.h"
#include "Korva/AppEngine/AngelScript/CASEventProviderProxy.h"
#include "Korva/AppEngine/AngelScript/CASObjectsGroupProxy.h"
#include "Korva/AppEngine/AngelScript/CASPropertyProxies.h"
#include "Korva/AppEngine/AngelScript/CASValueProxies.h"
#include "Korva/AppEngine/AngelScript/ProxyKinds.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/DataModel/IObjectsGroup.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <string>

namespace Korva::AppEngineAngelScript {

using namespace AngelScript;
using AngelScriptEngine::CScriptRegistrar;
using AngelScriptEngine::EScriptCallForm;
using AngelScriptEngine::ObjectLastCall;

namespace {

struct SKindEntry
{
  const char* name;
  const char* interfaceId;
  std::size_t size;
};

const SKindEntry kKinds[] = {
    {"Object", nullptr, sizeof(CASProxyBase)},
    {"Param", Runtime::TInterfaceTraits<DataModel::ICaptureParam>::GetInterfaceId(), sizeof(CASCaptureParamProxy)},
    {"ConstParam", Runtime::TInterfaceTraits<DataModel::IConstCaptureParam>::GetInterfaceId(),
     sizeof(CASConstCaptureParamProxy)},
    {"String", Runtime::TInterfaceTraits<DataModel::ICaptureString>::GetInterfaceId(), sizeof(CASCaptureStringProxy)},
    {"ConstString", Runtime::TInterfaceTraits<DataModel::IConstCaptureString>::GetInterfaceId(),
     sizeof(CASConstCaptureStringProxy)},
    {"Curve", Runtime::TInterfaceTraits<DataModel::ICaptureCurve>::GetInterfaceId(), sizeof(CASCaptureCurveProxy)},
    {"ConstCurve", Runtime::TInterfaceTraits<DataModel::IConstCaptureCurve>::GetInterfaceId(),
     sizeof(CASConstCaptureCurveProxy)},
    {"Surface", Runtime::TInterfaceTraits<DataModel::ICaptureSurface>::GetInterfaceId(),
     sizeof(CASCaptureSurfaceProxy)},
    {"ConstSurface", Runtime::TInterfaceTraits<DataModel::IConstCaptureSurface>::GetInterfaceId(),
     sizeof(CASConstCaptureSurfaceProxy)},
    {"Property", Runtime::TInterfaceTraits<DataModel::ICaptureCustomProperty>::GetInterfaceId(),
     sizeof(CASCaptureCustomPropertyProxy)},
    {"ConstProperty", Runtime::TInterfaceTraits<DataModel::IConstCaptureCustomProperty>::GetInterfaceId(),
     sizeof(CASConstCaptureCustomPropertyProxy)},
    {"Group", DataModel::IObjectsGroup::GetInterfaceId(), sizeof(CASObjectsGroupProxy)},
    {"ConstGroup", DataModel::IConstObjectsGroup::GetInterfaceId(), sizeof(CASConstObjectsGroupProxy)},
    {"Action", DataModel::Objects::IConstAction::GetInterfaceId(), sizeof(CASConstActionProxy)},
    {"Collection", DataModel::IConstCollection::GetInterfaceId(), sizeof(CASCollectionProxy)},
    {"Event", Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId(), sizeof(CASEventProviderProxy)},
};

bool IsKnownKind(int kind) { return kind >= 0 && kind < static_cast<int>(std::size(kKinds)); }

// The engine's default namespace for the time of one registration.
class CNamespaceScope
{
public:
  CNamespaceScope(asIScriptEngine* engine, const char* nameSpace)
      : m_engine(engine), m_previous(engine->GetDefaultNamespace())
  {
    engine->SetDefaultNamespace(nameSpace != nullptr ? nameSpace : "");
  }
  ~CNamespaceScope() { m_engine->SetDefaultNamespace(m_previous.c_str()); }
  CNamespaceScope(const CNamespaceScope&) = delete;
  CNamespaceScope& operator=(const CNamespaceScope&) = delete;

private:
  asIScriptEngine* m_engine;
  std::string m_previous;
};

// Script threads run in the model's engine too, but the model's objects and
// their proxies belong to the engine's thread: a thread that moved a
// parameter, called an action or looked into a group would race the skin's
// thread on them, and notify the widgets that show them from a thread of its
// own. Every model operation checks the thread first and raises the script
// exception on a script thread. It takes the generic form, whose wrapper
// makes room for the check (and which the parameter operators below take
// for speed anyway).
//
// A handle passed to a function is the function's to release (the method
// stores or releases it): a refused call releases the handles it was given,
// else an event's refused callback would keep its function for ever.
void ReleaseHandleArguments(asIScriptGeneric* generic)
{
  asIScriptEngine* engine = generic->GetEngine();
  for (int index = 0; index < generic->GetArgCount(); ++index)
  {
    asDWORD flags = 0;
    const int typeId = generic->GetArgTypeId(static_cast<asUINT>(index), &flags);
    if ((typeId & asTYPEID_OBJHANDLE) == 0 || (flags & asTM_INOUTREF) != 0)
      continue;
    void* object = generic->GetArgAddress(static_cast<asUINT>(index));
    asITypeInfo* type = engine->GetTypeInfoById(typeId);
    if (object == nullptr || type == nullptr)
      continue;
    if ((type->GetFlags() & asOBJ_FUNCDEF) != 0)
      static_cast<asIScriptFunction*>(object)->Release();
    else
      engine->ReleaseScriptObject(object, type);
  }
}

template <auto Method>
void OnTheEngineThread(asIScriptGeneric* generic)
{
  if (!RaiseOnScriptThread())
    AngelScriptEngine::Detail::TMethodWrapper<Method>::Call(generic);
  else
    ReleaseHandleArguments(generic);
}

template <auto Method>
AngelScriptEngine::SScriptCall ModelCall(EScriptCallForm /*form*/)
{
  return {asFunctionPtr(&OnTheEngineThread<Method>), asCALL_GENERIC};
}

// Handles to proxies are not counted (see RegisterASObject), so a cast
// hands out the same proxy and nothing else.
CASProxyBase* CastProxy(CASProxyBase* self)
{
  return self;
}

// The cast to the base type castTo, for a class registered by name.
void RegisterCast(const CScriptRegistrar& script, const char* className, const char* castTo)
{
  const std::string declaration = std::string("Kv::") + castTo + "@ opImplCast()";
  script.Method(className, declaration.c_str(), ObjectLastCall<&CastProxy>(script.GetForm()));
}

// Runs the registration of one level: the namespace set, the level below
// called with the class name (the default when none was given), then the
// level's own methods, and its cast when it was given a name.
template <class Register>
bool RegisterLevel(asIScriptEngine* engine, const char* className, const char* defaultName, const char* nameSpace,
                   bool (*below)(asIScriptEngine*, const char*, const char*), Register&& registerMethods)
{
  if (engine == nullptr)
    return false;
  const char* name = className != nullptr ? className : defaultName;
  below(engine, name, nameSpace);
  const CNamespaceScope scope(engine, nameSpace);
  const CScriptRegistrar script(engine);
  registerMethods(script, name);
  if (className != nullptr)
    RegisterCast(script, name, defaultName);
  return true;
}

// The parameter proxies' operators run once per "p += 1" of a script loop,
// where the library's native call costs most of the statement: it lays out
// each call's arguments through its general x64 road, while the generic
// form hands the wrapper the record the context already holds (1,000 such
// statements: about 130 us natively, 88 us generically, on Debian's 2.35).
// Both forms behave the same, so these operators always take the generic
// one, as every model operation does (ModelCall); casts keep the engine's
// form.
constexpr EScriptCallForm kParamOperatorForm = EScriptCallForm::kGeneric;

} // namespace

int GetProxyKind(Runtime::IDynamicObject* object)
{
  if (object == nullptr)
    return kObjectKind;
  for (int kind = 1; kind < static_cast<int>(std::size(kKinds)); ++kind)
    if (kKinds[kind].interfaceId != nullptr && object->GetInterface(kKinds[kind].interfaceId) != nullptr)
      return kind;
  return kObjectKind;
}

std::size_t GetProxySize(int kind) { return IsKnownKind(kind) ? kKinds[kind].size : sizeof(CASProxyBase); }

const char* GetProxyKindName(int kind) { return IsKnownKind(kind) ? kKinds[kind].name : "Object"; }

bool RegisterASObject(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  if (engine == nullptr)
    return false;
  const char* name = className != nullptr ? className : "Object";
  const CNamespaceScope scope(engine, nameSpace);
  const CScriptRegistrar script(engine);
  // The library does not count handles to proxies: a counted type makes it
  // copy and release a handle around every call of an operator that returns
  // the proxy ("p += 1"), which took a fifth of such a statement. Uncounted
  // handles are safe because no proxy is freed while the library's engine
  // lives: the application engine keeps every pool, its connection's and
  // those of collection elements that went (IASProxyHost::RetirePool), until
  // the engine has been shut down, which discards every module, context and
  // script object that could hold a handle. A proxy whose model object went
  // stays a valid object that raises the dead-object exception.
  engine->RegisterObjectType(name, 0, asOBJ_REF | asOBJ_NOCOUNT);
  if (className != nullptr)
    RegisterCast(script, name, "Object");
  return true;
}

bool RegisterASConstParam(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "ConstParam", nameSpace, &RegisterASObject,
                       [](const CScriptRegistrar& script, const char* name) {
                         using P = CASConstCaptureParamProxy;
                         const EScriptCallForm form = kParamOperatorForm;
                         script.Method(name, "double opImplConv() const", ModelCall<&P::GetValue>(form));
                         script.Method(name, "double opAdd(double) const", ModelCall<&P::Add>(form));
                         script.Method(name, "double opSub(double) const", ModelCall<&P::Subtract>(form));
                         script.Method(name, "double opMul(double) const", ModelCall<&P::Multiply>(form));
                         script.Method(name, "double opDiv(double) const", ModelCall<&P::Divide>(form));
                       });
}

bool RegisterASParam(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "Param", nameSpace, &RegisterASConstParam,
                       [](const CScriptRegistrar& script, const char* name) {
                         using P = CASCaptureParamProxy;
                         const EScriptCallForm form = kParamOperatorForm;
                         script.Method(name, "Kv::Param &opAssign(double)", ModelCall<&P::Assign>(form));
                         script.Method(name, "Kv::Param &opAssign(bool)", ModelCall<&P::AssignBool>(form));
                         script.Method(name, "Kv::Param &opPostInc()", ModelCall<&P::PostIncrement>(form));
                         script.Method(name, "Kv::Param &opPostDec()", ModelCall<&P::PostDecrement>(form));
                         script.Method(name, "Kv::Param &opAddAssign(double)", ModelCall<&P::AddAssign>(form));
                         script.Method(name, "Kv::Param &opSubAssign(double)", ModelCall<&P::SubtractAssign>(form));
                         script.Method(name, "Kv::Param &opMulAssign(double)", ModelCall<&P::MultiplyAssign>(form));
                         script.Method(name, "Kv::Param &opDivAssign(double)", ModelCall<&P::DivideAssign>(form));
                       });
}

bool RegisterASConstString(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "ConstString", nameSpace, &RegisterASObject,
                       [](const CScriptRegistrar& script, const char* name) {
                         using P = CASConstCaptureStringProxy;
                         const EScriptCallForm form = script.GetForm();
                         script.Method(name, "string opImplConv() const", ModelCall<&P::GetText>(form));
                         script.Method(name, "string opAdd(const Kv::ConstString &in) const",
                                       ModelCall<&P::AddString>(form));
                         script.Method(name, "string opAdd(const string &in) const", ModelCall<&P::AddText>(form));
                       });
}

bool RegisterASString(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "String", nameSpace, &RegisterASConstString,
                       [](const CScriptRegistrar& script, const char* name) {
                         using P = CASCaptureStringProxy;
                         const EScriptCallForm form = script.GetForm();
                         script.Method(name, "Kv::String &opAssign(const string&)", ModelCall<&P::AssignText>(form));
                         script.Method(name, "Kv::String &opAssign(const Kv::ConstString&)",
                                       ModelCall<&P::AssignString>(form));
                         script.Method(name, "Kv::String &opAddAssign(const Kv::ConstString&)",
                                       ModelCall<&P::AddAssignString>(form));
                         script.Method(name, "Kv::String &opAddAssign(const string&)",
                                       ModelCall<&P::AddAssignText>(form));
                       });
}

bool RegisterASConstCurve(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "ConstCurve", nameSpace, &RegisterASObject,
                       [](const CScriptRegistrar& script, const char* name) {
                         script.Method(name, "double opCall(double)const",
                                       ModelCall<&CASConstCaptureCurveProxy::Call>(script.GetForm()));
                       });
}

bool RegisterASCurve(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "Curve", nameSpace, &RegisterASConstCurve,
                       [](const CScriptRegistrar& script, const char* name) {
                         script.Method(name, "Kv::Curve &opAssign(const Kv::ConstCurve & )",
                                       ModelCall<&CASCaptureCurveProxy::Assign>(script.GetForm()));
                       });
}

bool RegisterASConstSurface(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "ConstSurface", nameSpace, &RegisterASObject,
                       [](const CScriptRegistrar& script, const char* name) {
                         script.Method(name, "double opCall(double,double)const",
                                       ModelCall<&CASConstCaptureSurfaceProxy::Call>(script.GetForm()));
                       });
}

bool RegisterASSurface(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "Surface", nameSpace, &RegisterASConstSurface,
                       [](const CScriptRegistrar& script, const char* name) {
                         script.Method(name, "Kv::Surface &opAssign(const Kv::ConstSurface & )",
                                       ModelCall<&CASCaptureSurfaceProxy::Assign>(script.GetForm()));
                       });
}

bool RegisterASConstProperty(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "ConstProperty", nameSpace, &RegisterASObject,
                       [](const CScriptRegistrar& script, const char* name) {
                         script.Method(name, "bool SaveTo(dictionary&)const",
                                       ModelCall<&CASConstCaptureCustomPropertyProxy::SaveTo>(script.GetForm()));
                       });
}

bool RegisterASProperty(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "Property", nameSpace, &RegisterASConstProperty,
                       [](const CScriptRegistrar& script, const char* name) {
                         using P = CASCaptureCustomPropertyProxy;
                         const EScriptCallForm form = script.GetForm();
                         script.Method(name, "bool LoadFrom(const dictionary&)", ModelCall<&P::LoadFrom>(form));
                         script.Method(name, "Kv::Property &opAssign(const Kv::ConstProperty & )",
                                       ModelCall<&P::Assign>(form));
                         script.Method(name, "Kv::Property &opAssign(const Kv::ConstCurve & )",
                                       ModelCall<&P::AssignCurve>(form));
                       });
}

bool RegisterASConstGroup(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "ConstGroup", nameSpace, &RegisterASObject,
                       [](const CScriptRegistrar& script, const char* name) {
                         using P = CASConstObjectsGroupProxy;
                         const EScriptCallForm form = script.GetForm();
                         script.Method(name, "bool SaveTo(dictionary&)const", ModelCall<&P::SaveTo>(form));
                         script.Method(name, "ref@ opIndex(const string &in)const", ModelCall<&P::GetMember>(form));
                         script.Method(name, "array<string> @getKeys() const", ModelCall<&P::GetKeys>(form));
                       });
}

bool RegisterASGroup(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "Group", nameSpace, &RegisterASConstGroup,
                       [](const CScriptRegistrar& script, const char* name) {
                         using P = CASObjectsGroupProxy;
                         const EScriptCallForm form = script.GetForm();
                         script.Method(name, "bool LoadFrom(const dictionary&)", ModelCall<&P::LoadFrom>(form));
                         script.Method(name, "Kv::Group &opAssign(const Kv::ConstGroup & )", ModelCall<&P::Assign>(form));
                         script.Method(name, "bool add(const string &in id,const string &in alias)",
                                       ModelCall<&P::Add>(form));
                         script.Method(name, "void remove(const string &in alias)", ModelCall<&P::Remove>(form));
                       });
}

bool RegisterASAction(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  return RegisterLevel(engine, className, "Action", nameSpace, &RegisterASObject,
                       [](const CScriptRegistrar& script, const char* name) {
                         script.Method(name, "void opCall()", ModelCall<&CASConstActionProxy::Call>(script.GetForm()));
                       });
}

bool RegisterASEvent(asIScriptEngine* engine, const char* className, const char* nameSpace)
{
  if (engine != nullptr && className == nullptr)
  {
    const CNamespaceScope scope(engine, nameSpace);
    engine->RegisterFuncdef("void CallbackFunc()");
  }
  return RegisterLevel(engine, className, "Event", nameSpace, &RegisterASObject,
                       [](const CScriptRegistrar& script, const char* name) {
                         using P = CASEventProviderProxy;
                         const EScriptCallForm form = script.GetForm();
                         script.Method(name, "Kv::Event& opAddAssign(Kv::CallbackFunc@ cb)",
                                       ModelCall<&P::AddCallback>(form));
                         script.Method(name, "Kv::Event& opSubAssign(Kv::CallbackFunc@ cb)",
                                       ModelCall<&P::RemoveCallback>(form));
                       });
}

bool RegisterASCollection(asIScriptEngine* engine, const char* className, const char* elementType,
                          const char* nameSpace)
{
  if (engine == nullptr)
    return false;
  const char* name = className != nullptr ? className : "Collection";
  RegisterASObject(engine, name, nameSpace);
  if (elementType == nullptr || *elementType == '\0')
    return true;
  const CNamespaceScope scope(engine, nameSpace);
  const CScriptRegistrar script(engine);
  const EScriptCallForm form = script.GetForm();
  const std::string access = std::string(elementType) + "& opIndex(uint)";
  const std::string constAccess = std::string("const ") + elementType + "& opIndex(uint)const";
  script.Method(name, access.c_str(), ModelCall<&CASCollectionProxy::GetElement>(form));
  script.Method(name, constAccess.c_str(), ModelCall<&CASCollectionProxy::GetElement>(form));
  return true;
}

bool RegisterASKind(asIScriptEngine* engine, int kind, const char* className, const char* elementType,
                    const char* nameSpace)
{
  switch (kind)
  {
  case kParamKind:
    return RegisterASParam(engine, className, nameSpace);
  case kConstParamKind:
    return RegisterASConstParam(engine, className, nameSpace);
  case kStringKind:
    return RegisterASString(engine, className, nameSpace);
  case kConstStringKind:
    return RegisterASConstString(engine, className, nameSpace);
  case kCurveKind:
    return RegisterASCurve(engine, className, nameSpace);
  case kConstCurveKind:
    return RegisterASConstCurve(engine, className, nameSpace);
  case kSurfaceKind:
    return RegisterASSurface(engine, className, nameSpace);
  case kConstSurfaceKind:
    return RegisterASConstSurface(engine, className, nameSpace);
  case kPropertyKind:
    return RegisterASProperty(engine, className, nameSpace);
  case kConstPropertyKind:
    return RegisterASConstProperty(engine, className, nameSpace);
  case kGroupKind:
    return RegisterASGroup(engine, className, nameSpace);
  case kConstGroupKind:
    return RegisterASConstGroup(engine, className, nameSpace);
  case kActionKind:
    return RegisterASAction(engine, className, nameSpace);
  case kCollectionKind:
    return RegisterASCollection(engine, className, elementType, nameSpace);
  case kEventKind:
    return RegisterASEvent(engine, className, nameSpace);
  default:
    return RegisterASObject(engine, className, nameSpace);
  }
}

} // namespace Korva::AppEngineAngelScript
