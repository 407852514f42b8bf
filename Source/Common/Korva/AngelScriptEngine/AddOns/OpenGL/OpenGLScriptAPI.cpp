/*
 * Makes OpenGL callable from AngelScript by expanding one table, OpenGLScriptTable.inc, twice:
 * once into an array of constants and once into registration calls. RegisterOpenGLAPI drives it:
 * the typedefs go first, because later declarations are written with them, then the constants, the
 * scalar functions and four calls that take script arrays. Those four go through wrappers that
 * look up how many values OpenGL reads for the parameter name and raise a script exception when
 * the array is shorter.
 */
#include "Korva/AngelScriptEngine/AddOns/OpenGL/OpenGLScriptAPI.h"

#include "Korva/AngelScriptEngine/ScriptCalls.h"

#include <GL/gl.h>
#include <angelscript/scriptarray.h>

#include <string>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

namespace {

// Both macros are defined at each inclusion of the table and one is left empty, so here only the
// constants produce entries. The array has static storage because the engine keeps the address of
// each value, not a copy.
const SOpenGLScriptConstant kConstants[] = {
#define KORVA_GL_CONSTANT(name, value, type) {#name, value, type},
#define KORVA_GL_FUNCTION(name, declaration)
#include "OpenGLScriptTable.inc"
#undef KORVA_GL_CONSTANT
#undef KORVA_GL_FUNCTION
};

void RegisterTypes(asIScriptEngine* engine)
{
  static const char* const kTypedefs[][2] = {
      {"GLenum", "uint"},    {"GLboolean", "uint8"}, {"GLbitfield", "uint"}, {"GLbyte", "int8"},
      {"GLshort", "int16"},  {"GLint", "int"},       {"GLsizei", "int"},     {"GLubyte", "uint8"},
      {"GLushort", "uint16"}, {"GLuint", "uint"},    {"GLfloat", "float"},   {"GLclampf", "float"},
      {"GLdouble", "double"}, {"GLclampd", "double"}};
  for (const auto& typedefinition : kTypedefs)
    engine->RegisterTypedef(typedefinition[0], typedefinition[1]);
}

void RegisterConstants(asIScriptEngine* engine)
{
  for (const SOpenGLScriptConstant& constant : kConstants)
  {
    const std::string declaration = std::string("const ") + constant.scriptType + " " + constant.name;
    // RegisterGlobalProperty takes a plain void pointer, hence the cast; the "const" in the
    // declaration is what keeps scripts from writing to the table.
    engine->RegisterGlobalProperty(declaration.c_str(), const_cast<std::uint32_t*>(&constant.value));
  }
}

void RegisterScalarFunctions(const CScriptRegistrar& script)
{
  const EScriptCallForm form = script.GetForm();
#define KORVA_GL_CONSTANT(name, value, type)
// The leading :: picks the OpenGL function itself, which becomes a template argument, so each call
// is bound with its own signature.
#define KORVA_GL_FUNCTION(name, declaration) script.Global(declaration, GlobalCall<&::name>(form));
#include "OpenGLScriptTable.inc"
#undef KORVA_GL_CONSTANT
#undef KORVA_GL_FUNCTION
}

// The first of count values of the array, or null after raising a script
// exception when the array holds fewer: OpenGL would read past its end.
template <class T>
const T* ValuesOf(const CScriptArray& values, int count, const char* function)
{
  // For glLightfv with GL_POSITION the count is 4: an array of 3 raises the exception, and an
  // array of 5 passes with its last value unread.
  if (values.GetSize() >= static_cast<asUINT>(count))
    return static_cast<const T*>(values.At(0));
  if (asIScriptContext* context = asGetActiveContext())
  {
    const std::string message = std::string(function) + ": the parameter reads " + std::to_string(count) +
                                " values, the array holds " + std::to_string(values.GetSize());
    context->SetException(message.c_str());
  }
  return nullptr;
}

void ScriptLightfv(GLenum light, GLenum name, const CScriptArray& values)
{
  // Null means the exception is already set, so the OpenGL call is skipped; the three wrappers
  // below work the same way.
  if (const GLfloat* first = ValuesOf<GLfloat>(values, GetLightValueCount(name), "glLightfv"))
    glLightfv(light, name, first);
}

void ScriptLightiv(GLenum light, GLenum name, const CScriptArray& values)
{
  if (const GLint* first = ValuesOf<GLint>(values, GetLightValueCount(name), "glLightiv"))
    glLightiv(light, name, first);
}

void ScriptMaterialfv(GLenum face, GLenum name, const CScriptArray& values)
{
  if (const GLfloat* first = ValuesOf<GLfloat>(values, GetMaterialValueCount(name), "glMaterialfv"))
    glMaterialfv(face, name, first);
}

void ScriptMaterialiv(GLenum face, GLenum name, const CScriptArray& values)
{
  if (const GLint* first = ValuesOf<GLint>(values, GetMaterialValueCount(name), "glMaterialiv"))
    glMaterialiv(face, name, first);
}

void RegisterArrayFunctions(const CScriptRegistrar& script)
{
  const EScriptCallForm form = script.GetForm();
  script.Global("void glLightfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
                GlobalCall<&ScriptLightfv>(form));
  script.Global("void glLightiv(GLenum light, GLenum pname, const array<GLint>& ) ", GlobalCall<&ScriptLightiv>(form));
  script.Global("void glMaterialfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
                GlobalCall<&ScriptMaterialfv>(form));
  script.Global("void glMaterialiv(GLenum light, GLenum pname, const array<GLint>& ) ",
                GlobalCall<&ScriptMaterialiv>(form));
}

} // namespace

const SOpenGLScriptConstant* GetOpenGLScriptConstants(int& count)
{
  // Taken from the array itself, so the number follows the table when that changes.
  count = static_cast<int>(std::size(kConstants));
  return kConstants;
}

int GetLightValueCount(std::uint32_t parameterName)
{
  switch (parameterName)
  {
  case GL_SPOT_DIRECTION:
    return 3;
  case GL_SPOT_EXPONENT:
  case GL_SPOT_CUTOFF:
  case GL_CONSTANT_ATTENUATION:
  case GL_LINEAR_ATTENUATION:
  case GL_QUADRATIC_ATTENUATION:
    return 1;
  default: // GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION and unknown names
    return 4;
  }
}

int GetMaterialValueCount(std::uint32_t parameterName)
{
  switch (parameterName)
  {
  case GL_SHININESS:
    return 1;
  case GL_COLOR_INDEXES:
    return 3;
  default: // the colours and unknown names
    return 4;
  }
}

void RegisterOpenGLAPI(asIScriptEngine* engine)
{
  const CScriptRegistrar script(engine);
  RegisterTypes(engine);
  RegisterConstants(engine);
  RegisterScalarFunctions(script);
  RegisterArrayFunctions(script);
}

} // namespace Korva::AngelScriptEngine
