/*
 * Decides whether C++ functions are registered natively or through generic wrappers: an engine's
 * own choice wins over the library's default. CScriptRegistrar reads the form once when
 * constructed, so a choice must be set before that to affect it.
 */
#include "Korva/AngelScriptEngine/ScriptCalls.h"

#include "Korva/AngelScriptEngine/ScriptUserDataKeys.h"

#include <cstdint>
#include <cstring>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

EScriptCallForm GetLibraryCallForm()
{
  const char* options = asGetLibraryOptions();
  return options != nullptr && std::strstr(options, "AS_MAX_PORTABILITY") != nullptr ? EScriptCallForm::kGeneric
                                                                                       : EScriptCallForm::kNative;
}

// The engine's user data slot holds 1 for the native and 2 for the generic
// form; 0 (no choice) means the library's.
EScriptCallForm GetEngineCallForm(const asIScriptEngine* engine)
{
  // The slot carries a small number in the pointer itself, which must not be dereferenced.
  const auto chosen = engine != nullptr ? reinterpret_cast<std::uintptr_t>(engine->GetUserData(kCallFormUserData)) : 0;
  if (chosen == 0)
    return GetLibraryCallForm();
  return chosen == 2 ? EScriptCallForm::kGeneric : EScriptCallForm::kNative;
}

void SetEngineCallForm(asIScriptEngine* engine, EScriptCallForm form)
{
  if (engine == nullptr)
    return;
  // Native is stored as 1, not 0, so that choosing it differs from an empty slot.
  const std::uintptr_t value = form == EScriptCallForm::kGeneric ? 2 : 1;
  engine->SetUserData(reinterpret_cast<void*>(value), kCallFormUserData);
}

} // namespace Korva::AngelScriptEngine
