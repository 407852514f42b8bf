#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <tuple>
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

namespace Detail {

// The generic call record keeps arguments in 32-bit stack slots, so a
// 64-bit value or pointer may sit at an address it cannot be read from
// directly: values are copied out, references and handles are taken from
// the record's own accessors. A reference may name a value the library
// keeps in such a slot of its own stack (a script's local string), 4-byte
// aligned: the object is the library's, x86-64 reads it as it is, and the
// native form passes the same address unseen; binding our reference to it
// is not checked for alignment.
template <class A>
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("alignment")))
#endif
A Argument(AngelScript::asIScriptGeneric* generic, AngelScript::asUINT index)
{
  using Plain = std::remove_cv_t<std::remove_reference_t<A>>;
  if constexpr (std::is_reference_v<A>)
    return *static_cast<Plain*>(generic->GetArgAddress(index));
  else if constexpr (std::is_pointer_v<A>)
    return static_cast<A>(generic->GetArgAddress(index));
  else if constexpr (std::is_class_v<Plain>)
    return *static_cast<Plain*>(generic->GetArgObject(index));
  else
  {
    Plain value{};
    std::memcpy(&value, generic->GetAddressOfArg(index), sizeof value);
    return value;
  }
}

template <class R>
void Return(AngelScript::asIScriptGeneric* generic, R&& result)
{
  using Plain = std::remove_cv_t<std::remove_reference_t<R>>;
  if constexpr (std::is_pointer_v<Plain>)
    generic->SetReturnAddress(const_cast<void*>(static_cast<const void*>(result)));
  else if constexpr (std::is_class_v<Plain>)
    generic->SetReturnObject(const_cast<Plain*>(&result));
  else
    std::memcpy(generic->GetAddressOfReturnLocation(), &result, sizeof(Plain));
}

// Calls target with the record's arguments and stores the result.
template <class R, class... A, class Target, std::size_t... I>
void Invoke(AngelScript::asIScriptGeneric* generic, Target&& target, std::index_sequence<I...>)
{
  if constexpr (std::is_void_v<R>)
    target(Argument<A>(generic, static_cast<AngelScript::asUINT>(I))...);
  else
    Return(generic, target(Argument<A>(generic, static_cast<AngelScript::asUINT>(I))...));
}

template <auto Function>
struct TFunctionWrapper;
template <class R, class... A, R (*Function)(A...)>
struct TFunctionWrapper<Function>
{
  static void Call(AngelScript::asIScriptGeneric* generic)
  {
    Invoke<R, A...>(generic, Function, std::index_sequence_for<A...>());
  }
};

// A member function called on the record's object.
template <auto Method>
struct TMethodWrapper;
template <class C, class R, class... A, R (C::*Method)(A...)>
struct TMethodWrapper<Method>
{
  static void Call(AngelScript::asIScriptGeneric* generic)
  {
    C* self = static_cast<C*>(generic->GetObject());
    Invoke<R, A...>(generic, [self](A... arguments) -> R { return (self->*Method)(std::forward<A>(arguments)...); },
                    std::index_sequence_for<A...>());
  }
};
template <class C, class R, class... A, R (C::*Method)(A...) const>
struct TMethodWrapper<Method>
{
  static void Call(AngelScript::asIScriptGeneric* generic)
  {
    const C* self = static_cast<const C*>(generic->GetObject());
    Invoke<R, A...>(generic, [self](A... arguments) -> R { return (self->*Method)(std::forward<A>(arguments)...); },
                    std::index_sequence_for<A...>());
  }
};

// A free function whose last argument is the record's object.
template <auto Function>
struct TObjectLastWrapper;
template <class R, class... A, R (*Function)(A...)>
struct TObjectLastWrapper<Function>
{
  static_assert(sizeof...(A) > 0, "the object is the last argument");

  static void Call(AngelScript::asIScriptGeneric* generic)
  {
    CallWith(generic, std::make_index_sequence<sizeof...(A) - 1>());
  }

private:
  using Types = std::tuple<A...>;
  using Object = std::tuple_element_t<sizeof...(A) - 1, Types>;

  template <std::size_t... I>
  static void CallWith(AngelScript::asIScriptGeneric* generic, std::index_sequence<I...>)
  {
    const auto self = static_cast<Object>(generic->GetObject());
    if constexpr (std::is_void_v<R>)
      Function(Argument<std::tuple_element_t<I, Types>>(generic, static_cast<AngelScript::asUINT>(I))..., self);
    else
      Return(generic,
             Function(Argument<std::tuple_element_t<I, Types>>(generic, static_cast<AngelScript::asUINT>(I))..., self));
  }
};

// A member function of the auxiliary object, registered as a global
// function.
template <auto Method>
struct TGlobalMethodWrapper;
template <class C, class R, class... A, R (C::*Method)(A...)>
struct TGlobalMethodWrapper<Method>
{
  static void Call(AngelScript::asIScriptGeneric* generic)
  {
    C* self = static_cast<C*>(generic->GetAuxiliary());
    Invoke<R, A...>(generic, [self](A... arguments) -> R { return (self->*Method)(std::forward<A>(arguments)...); },
                    std::index_sequence_for<A...>());
  }
};

} // namespace Detail

// A free function registered as a global function, a factory or a behaviour
// without object.
template <auto Function>
SScriptCall GlobalCall(EScriptCallForm form)
{
  if (form == EScriptCallForm::kGeneric)
    return {AngelScript::asFunctionPtr(&Detail::TFunctionWrapper<Function>::Call), AngelScript::asCALL_GENERIC};
  return {AngelScript::asFunctionPtr(Function), AngelScript::asCALL_CDECL};
}

// A member function registered as an object method or behaviour.
template <auto Method>
SScriptCall MethodCall(EScriptCallForm form)
{
  if (form == EScriptCallForm::kGeneric)
    return {AngelScript::asFunctionPtr(&Detail::TMethodWrapper<Method>::Call), AngelScript::asCALL_GENERIC};
  return {AngelScript::asSMethodPtr<sizeof(Method)>::Convert(Method), AngelScript::asCALL_THISCALL};
}

// A free function whose last argument is the object, registered as an
// object method or behaviour.
template <auto Function>
SScriptCall ObjectLastCall(EScriptCallForm form)
{
  if (form == EScriptCallForm::kGeneric)
    return {AngelScript::asFunctionPtr(&Detail::TObjectLastWrapper<Function>::Call), AngelScript::asCALL_GENERIC};
  return {AngelScript::asFunctionPtr(Function), AngelScript::asCALL_CDECL_OBJLAST};
}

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
