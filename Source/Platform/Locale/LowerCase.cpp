#include "Platform/Locale/LowerCase.h"

#include <utf8cpp/utf8.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <wctype.h>

namespace Korva::Platform {
namespace {
// The user's character classification, made once: the process itself may run
// in the "C" locale, which lower-cases ASCII only.
locale_t UserCharacterLocale()
{
  static const locale_t locale = [] {
    // Texts are UTF-8 whatever the environment says, so only a UTF-8
    // locale can classify them; "C" and legacy encodings fall back.
    locale_t made = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (made && std::strcmp(nl_langinfo_l(CODESET, made), "UTF-8") != 0)
    {
      freelocale(made);
      made = static_cast<locale_t>(0);
    }
    if (!made)
      made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return made;
  }();
  return locale;
}

char32_t LowerCodePoint(char32_t codePoint, locale_t locale)
{
  if (codePoint < 0x80)
    return (codePoint >= 'A' && codePoint <= 'Z') ? codePoint + ('a' - 'A') : codePoint;
  if (!locale)
    return codePoint;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(codePoint), locale));
}
} // namespace

char* ToLowerCaseCopy(const char* text)
{
  if (!text)
    return nullptr;
  const locale_t locale = UserCharacterLocale();
  const char* position = text;
  const char* const end = text + std::strlen(text);
  std::string lower;
  lower.reserve(static_cast<size_t>(end - text));
  while (position < end)
  {
    const char* const start = position;
    uint32_t codePoint = 0;
    if (utf8::internal::validate_next(position, end, codePoint) != utf8::internal::UTF8_OK)
    {
      lower += *start;
      position = start + 1;
      continue;
    }
    utf8::append(static_cast<uint32_t>(LowerCodePoint(codePoint, locale)), std::back_inserter(lower));
  }
  char* copy = new char[lower.size() + 1];
  std::memcpy(copy, lower.c_str(), lower.size() + 1);
  return copy;
}
} // namespace Korva::Platform
