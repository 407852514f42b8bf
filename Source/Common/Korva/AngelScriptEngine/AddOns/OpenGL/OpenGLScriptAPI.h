#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"

#include <cstdint>

namespace Korva::AngelScriptEngine {

// Registers OpenGL 1.1 for scripts in the engine's current namespace: the
// scalar typedefs ("GLenum" ... "GLclampd"), the 572 constants and the 183
// calls without pointers of the 1.1 header (the table is generated from
// Mesa's headers in the build), and glLightfv, glLightiv, glMaterialfv and
// glMaterialiv over script arrays. The calls go to the OpenGL context
// current on the calling thread; none is made or checked here. Once per
// engine: the engine's add-on flag sees to that (CASEngine::RequireAddOn).
void RegisterOpenGLAPI(AngelScript::asIScriptEngine* engine);

// One constant of the table as scripts see it.
struct SOpenGLScriptConstant
{
  const char* name;
  std::uint32_t value;
  const char* scriptType;
};
// The constants in registration order, and their number.
const SOpenGLScriptConstant* GetOpenGLScriptConstants(int& count);

// How many values glLight*v and glMaterial*v read for a parameter name;
// for a name they do not know, the most any name reads (they then only set
// an error, but an array of that size is still asked for).
int GetLightValueCount(std::uint32_t parameterName);
int GetMaterialValueCount(std::uint32_t parameterName);

} // namespace Korva::AngelScriptEngine
