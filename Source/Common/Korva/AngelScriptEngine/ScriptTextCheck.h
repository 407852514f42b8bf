#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"

#include <cstddef>

namespace Korva::AngelScriptEngine {

// Debian builds the script library with its assertions on, and its compiler
// asserts that no type name reaches 100 characters: a script declaring a
// class, an enum or a funcdef with a longer name would abort the program.
// Script texts are therefore checked before the library compiles them, and
// a name of kMaxScriptNameLength characters or more is refused with an
// error message (no script needs names that long).
inline constexpr std::size_t kMaxScriptNameLength = 100;

// True when the text may go to the library. Otherwise an error about the
// first name too long goes to the engine's message callback, naming the
// section and the name's row (the text's first line being firstRow) and
// column, and false is returned.
bool IsScriptTextAccepted(AngelScript::asIScriptEngine* engine, const char* text, std::size_t length,
                          const char* section, int firstRow);

} // namespace Korva::AngelScriptEngine
