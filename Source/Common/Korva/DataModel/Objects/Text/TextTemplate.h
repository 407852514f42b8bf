#pragma once

#include "Korva/Core/Text/CCharString.h"

#include <cstring>

namespace Korva::DataModel::Objects {
// Expands a display template from left to right: "{{" gives "{", a "{" with
// no "}" after it is ordinary text, and each "{...}" token is offered to
// expand(token, length, result), which appends its text and returns true, or
// returns false to keep the token as it stands.
template <class TExpandToken>
void ExpandTextTemplate(const char* text, Core::CCharString& result, TExpandToken&& expand)
{
  const char* p = text != nullptr ? text : "";
  while (*p != '\0')
  {
    if (*p != '{')
    {
      const char* next = std::strchr(p, '{');
      const int count = next != nullptr ? static_cast<int>(next - p) : static_cast<int>(std::strlen(p));
      result.Append(p, count, true);
      p += count;
      continue;
    }
    if (p[1] == '{')
    {
      result.Append("{");
      p += 2;
      continue;
    }
    const char* close = std::strchr(p, '}');
    if (close == nullptr)
    {
      result.Append(p);
      break;
    }
    const int length = static_cast<int>(close - p) + 1;
    if (!expand(p, length, result))
      result.Append(p, length, true);
    p = close + 1;
  }
}

// Whether the token of that length is exactly name (braces included).
inline bool IsTemplateToken(const char* token, int length, const char* name)
{
  return static_cast<int>(std::strlen(name)) == length && std::strncmp(token, name, length) == 0;
}
} // namespace Korva::DataModel::Objects
