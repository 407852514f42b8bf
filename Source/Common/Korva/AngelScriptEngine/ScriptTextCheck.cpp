/*
 * Walks a script text token by token with the engine's own tokenizer and refuses it at the first
 * identifier that is too long, reporting its row and column.
 */
#include "Korva/AngelScriptEngine/ScriptTextCheck.h"

#include <string>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

bool IsScriptTextAccepted(asIScriptEngine* engine, const char* text, std::size_t length, const char* section,
                          int firstRow)
{
  if (engine == nullptr || text == nullptr)
    return true;
  int row = firstRow;
  std::size_t lineStart = 0;
  for (std::size_t position = 0; position < length;)
  {
    asUINT tokenLength = 0;
    const asETokenClass kind = engine->ParseToken(text + position, length - position, &tokenLength);
    // An empty token would not advance the position, and the loop would never end.
    if (tokenLength == 0)
      break;
    if (kind == asTC_IDENTIFIER && tokenLength >= kMaxScriptNameLength)
    {
      const std::string message =
        "Name of " + std::to_string(tokenLength) + " characters; names may have at most " +
        std::to_string(kMaxScriptNameLength - 1);
      // Columns count bytes from 1: a name at position 12 in a line starting at 10 is reported in
      // column 3.
      engine->WriteMessage(section != nullptr ? section : "", row, static_cast<int>(position - lineStart) + 1,
                           asMSGTYPE_ERROR, message.c_str());
      return false;
    }
    // A single token, such as a block comment, can span several lines, so its whole text is
    // searched for line breaks.
    for (std::size_t index = position; index < position + tokenLength; ++index)
    {
      if (text[index] == '\n')
      {
        ++row;
        lineStart = index + 1;
      }
    }
    position += tokenLength;
  }
  return true;
}

} // namespace Korva::AngelScriptEngine
