#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"

#include <angelscript/aswrappedcall.h>

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace Korva::AngelScriptEngine {

// How the registrations of an engine reach their C++ functions. Natively the
// library calls the function itself; in the generic form it calls a small
// wrapper that reads the arguments from the generic call record and writes
// the result into it. A library built for maximum portability (its options
// name AS_MAX_PORTABILITY) has only the generic form; both forms register the
// same declarations with the same behaviour.
enum class EScriptCallForm
{
  kNative,
  kGeneric
};

// The form the library supports: generic when it was built for maximum
// portability, native otherwise.
EScriptCallForm GetLibraryCallForm();

// The form an engine's add-ons register with: the one chosen for the engine
// (SetEngineCallForm), else the library's. The engine set-up chooses the
// generic form on request, so that tests run the generic wrappers on a
// library that has native calls.
EScriptCallForm GetEngineCallForm(const AngelScript::asIScriptEngine* engine);
void SetEngineCallForm(AngelScript::asIScriptEngine* engine, EScriptCallForm form);

// A function pointer with the calling convention it is registered with.
struct SScriptCall
{
  AngelScript::asSFuncPtr pointer;
  AngelScript::asDWORD convention;
};

// A free function registered as a global function, a factory or a behaviour
// without object.
template <auto Function>
SScriptCall GlobalCall(EScriptCallForm form)
{
  if (form == EScriptCallForm::kGeneric)
    return {AngelScript::asFunctionPtr((gw::Wrapper<decltype(Function)>::template f<Function>)), AngelScript::asCALL_GENERIC};
  return {AngelScript::asFunctionPtr(Function), AngelScript::asCALL_CDECL};
}

// A member function registered as an object method or behaviour.
template <auto Method>
SScriptCall MethodCall(EScriptCallForm form)
{
  if (form == EScriptCallForm::kGeneric)
    return {AngelScript::asFunctionPtr((gw::Wrapper<decltype(Method)>::template f<Method>)), AngelScript::asCALL_GENERIC};
  return {AngelScript::asSMethodPtr<sizeof(Method)>::Convert(Method), AngelScript::asCALL_THISCALL};
}

// A free function whose last argument is the object, registered as an
// object method or behaviour.
template <auto Function>
SScriptCall ObjectLastCall(EScriptCallForm form)
{
  if (form == EScriptCallForm::kGeneric)
    return {AngelScript::asFunctionPtr((gw::ObjLast<decltype(Function)>::template f<Function>)), AngelScript::asCALL_GENERIC};
  return {AngelScript::asFunctionPtr(Function), AngelScript::asCALL_CDECL_OBJLAST};
}

namespace Detail {

// The generic form of a member function registered as a global function
// with its object as the auxiliary pointer.
template <auto Method>
struct TGlobalMethodWrapper;

template <class C, class R, class... A, R (C::*Method)(A...)>
struct TGlobalMethodWrapper<Method>
{
  static void Call(AngelScript::asIScriptGeneric* generic) { Invoke(generic, std::index_sequence_for<A...>()); }

private:
  template <std::size_t... I>
  static void Invoke(AngelScript::asIScriptGeneric* generic, std::index_sequence<I...>)
  {
    C* self = static_cast<C*>(generic->GetAuxiliary());
    if constexpr (std::is_void_v<R>)
      (self->*Method)(static_cast<gw::Proxy<A>*>(generic->GetAddressOfArg(I))->value...);
    else
      new (generic->GetAddressOfReturnLocation())
        gw::Proxy<R>((self->*Method)(static_cast<gw::Proxy<A>*>(generic->GetAddressOfArg(I))->value...));
  }
};

} // namespace Detail

// A member function registered as a global function: natively called like a
// global function on the auxiliary object, generically through a wrapper
// that takes the object from the auxiliary pointer.
template <auto Method>
SScriptCall GlobalMethodCall(EScriptCallForm form)
{
  if (form == EScriptCallForm::kGeneric)
    return {AngelScript::asFunctionPtr(&Detail::TGlobalMethodWrapper<Method>::Call), AngelScript::asCALL_GENERIC};
  return {AngelScript::asSMethodPtr<sizeof(Method)>::Convert(Method), AngelScript::asCALL_THISCALL_ASGLOBAL};
}

// Registration helpers over one engine and one form; each returns the
// library's result (negative on failure).
class CScriptRegistrar
{
public:
  explicit CScriptRegistrar(AngelScript::asIScriptEngine* engine)
      : m_engine(engine), m_form(GetEngineCallForm(engine))
  {}

  EScriptCallForm GetForm() const { return m_form; }
  AngelScript::asIScriptEngine* GetEngine() const { return m_engine; }

  int Global(const char* declaration, const SScriptCall& call, void* auxiliary = nullptr) const
  {
    return m_engine->RegisterGlobalFunction(declaration, call.pointer, call.convention, auxiliary);
  }
  int Method(const char* type, const char* declaration, const SScriptCall& call) const
  {
    return m_engine->RegisterObjectMethod(type, declaration, call.pointer, call.convention);
  }
  int Behaviour(const char* type, AngelScript::asEBehaviours behaviour, const char* declaration,
                const SScriptCall& call, void* auxiliary = nullptr) const
  {
    return m_engine->RegisterObjectBehaviour(type, behaviour, declaration, call.pointer, call.convention, auxiliary);
  }

private:
  AngelScript::asIScriptEngine* m_engine;
  EScriptCallForm m_form;
};

} // namespace Korva::AngelScriptEngine
