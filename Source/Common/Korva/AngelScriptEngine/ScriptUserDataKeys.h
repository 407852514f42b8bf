#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"

namespace Korva::AngelScriptEngine {

// The user data slots the framework uses on the library's engines and
// contexts, in one place so that no two of our add-ons take the same key.
// The SDK add-ons keep their caches at 1000 and above; ours sit at 550 and
// after, where the thread add-on's key has always been.

// Context: the thread object whose function the context runs.
inline constexpr AngelScript::asPWORD kThreadUserData = 550;
// Engine: the run control that stops its scripts (CScriptRunControl).
inline constexpr AngelScript::asPWORD kRunControlUserData = 551;
// Engine: the calling form its add-ons register with (ScriptCalls.h).
inline constexpr AngelScript::asPWORD kCallFormUserData = 552;
// Engine: the type information of "Thread" and of "array<XmlNode@>", kept
// at registration so that creating objects does not depend on the namespace
// that is the engine's default at the time.
inline constexpr AngelScript::asPWORD kThreadTypeUserData = 553;
inline constexpr AngelScript::asPWORD kXmlNodeArrayTypeUserData = 554;
// Context: the state of its time-limit checks (CScriptRunControl), freed
// with the context.
inline constexpr AngelScript::asPWORD kRunWatchUserData = 555;

} // namespace Korva::AngelScriptEngine
