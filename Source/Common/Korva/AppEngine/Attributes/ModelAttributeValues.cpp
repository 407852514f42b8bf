/*
 * Converts attribute texts to booleans, integers and doubles without reporting errors: a text that
 * does not fit ends as a default. The boolean readers compare whole texts, while the number
 * readers parse a leading number first and try the words "true" and "false" only when none is
 * found.
 */
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"

#include "Korva/Containers/IConstNamedAttributes.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Korva::AppEngine {
namespace {
// A null text matches no word, which makes an absent attribute false in ReadBoolAttribute and true
// in ReadDefaultTrueAttribute.
bool Is(const char* text, const char* word)
{
  return text != nullptr && std::strcmp(text, word) == 0;
}
} // namespace

bool ReadBoolAttribute(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  const char* text = attributes.GetValue(name);
  return Is(text, "true") || Is(text, "1");
}

bool ReadDefaultTrueAttribute(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  const char* text = attributes.GetValue(name);
  return !(Is(text, "false") || Is(text, "0"));
}

int ReadIntAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int fallback)
{
  const char* text = attributes.GetValue(name);
  if (text == nullptr)
    return fallback;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // strtol leaves end at text when it converts nothing: "12px" gives 12, "px" the fallback.
  if (end == text)
    return Is(text, "true") ? 1 : Is(text, "false") ? 0 : fallback;
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return static_cast<int>(value);
}

double ReadDoubleAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, double fallback)
{
  const char* text = attributes.GetValue(name);
  if (text == nullptr)
    return fallback;
  const char* at = text;
  while (std::isspace(static_cast<unsigned char>(*at)) != 0)
    ++at;
  // from_chars accepts no plus sign, so it is skipped here and "+2.5" gives 2.5. Before a minus it
  // stays, so that "+-2" gives the fallback and not -2.
  if (*at == '+' && at[1] != '-')
    ++at;
  double value = 0.0;
  const char* end = at + std::strlen(at);
  const auto [stop, error] = std::from_chars(at, end, value, std::chars_format::general);
  if (error == std::errc() && stop != at)
    return value;
  if (error == std::errc::result_out_of_range && stop != at)
    return value;
  return Is(text, "true") ? 1.0 : Is(text, "false") ? 0.0 : fallback;
}
} // namespace Korva::AppEngine
