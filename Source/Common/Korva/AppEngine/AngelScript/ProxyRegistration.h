#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"

#include <cstddef>

namespace Korva::Runtime {
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::AppEngineAngelScript {

// The kind of proxy a model object gets: the first of the kinds 1 to 15
// whose interface it offers (writable before read-only), else 0.
int GetProxyKind(Runtime::IDynamicObject* object);
// The size of a proxy of that kind (the plain proxy's for any other).
std::size_t GetProxySize(int kind);
// The script base type of the kind ("Object" for any other).
const char* GetProxyKindName(int kind);

// Registrations of the proxy types. Each registers className (its default
// when null) in nameSpace, first through the level below it with the same
// name, so a class gets every method of its chain and, when given a name,
// the implicit casts to each base type of the chain ("Kv::Object@" ...).
// True when engine is not null; the library's results are not checked (a
// class registered again keeps its first registration).
bool RegisterASObject(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASConstParam(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASParam(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASConstString(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASString(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASConstCurve(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASCurve(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASConstSurface(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASSurface(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASConstProperty(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASProperty(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASConstGroup(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASGroup(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASAction(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
bool RegisterASEvent(AngelScript::asIScriptEngine* engine, const char* className, const char* nameSpace);
// A collection class with the element accessors when elementType is not
// empty.
bool RegisterASCollection(AngelScript::asIScriptEngine* engine, const char* className, const char* elementType,
                          const char* nameSpace);
// The registration of a kind, by the kinds' table (RegisterASObject for 0
// and unknown kinds).
bool RegisterASKind(AngelScript::asIScriptEngine* engine, int kind, const char* className, const char* elementType,
                    const char* nameSpace);

} // namespace Korva::AppEngineAngelScript
