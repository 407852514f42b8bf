/*
 * Turns the text of one attribute into a truth value, a number or a colour. Each reader fetches
 * the text with a single GetValue call and reports no failure to the caller. The numeric readers
 * try to parse a number first and hand what they can't use to FromWords, which knows the two truth
 * words and otherwise returns the default.
 */
#include "Korva/Containers/NamedAttributesAccessors.h"

#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/CoreUtilities/TextFunctions.h"

#include <cstdint>
#include <cstring>

namespace Korva::Containers {
namespace {
bool IsTrueWord(const char* value)
{
  return value != nullptr && (std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0);
}
bool IsFalseWord(const char* value)
{
  return value != nullptr && (std::strcmp(value, "false") == 0 || std::strcmp(value, "0") == 0);
}

// Tests no "1" or "0", because the callers have already tried the text as a number. A null value
// gives the default.
template <class V>
V FromWords(const char* value, V defaultValue)
{
  if (value != nullptr && std::strcmp(value, "true") == 0)
    return V(1);
  if (value != nullptr && std::strcmp(value, "false") == 0)
    return V(0);
  return defaultValue;
}
} // namespace

bool AttributeEquals(const IConstNamedAttributes& attributes, const char* name, const char* expected)
{
  return CoreUtilities::StringsEqual(attributes.GetValue(name), expected);
}

bool IsAttributeTrue(const IConstNamedAttributes& attributes, const char* name)
{
  return IsTrueWord(attributes.GetValue(name));
}

// Not the opposite of IsAttributeTrue: for a missing attribute or a text such as "yes" both return
// false.
bool IsAttributeFalse(const IConstNamedAttributes& attributes, const char* name)
{
  return IsFalseWord(attributes.GetValue(name));
}

double GetDoubleAttribute(const IConstNamedAttributes& attributes, const char* name, double defaultValue)
{
  const char* value = attributes.GetValue(name);
  double number = 0;
  if (value != nullptr && CoreUtilities::ParseDouble(value, number) > 0)
    return number;
  return FromWords(value, defaultValue);
}

float GetFloatAttribute(const IConstNamedAttributes& attributes, const char* name, float defaultValue)
{
  const char* value = attributes.GetValue(name);
  double number = 0;
  if (value != nullptr && CoreUtilities::ParseDouble(value, number) > 0)
    return static_cast<float>(number);
  return FromWords(value, defaultValue);
}

int GetIntAttribute(const IConstNamedAttributes& attributes, const char* name, int defaultValue)
{
  const char* value = attributes.GetValue(name);
  int number = 0;
  if (value != nullptr && CoreUtilities::ParseInt(value, number, 10) > 0)
    return number;
  return FromWords(value, defaultValue);
}

double GetStrictDoubleAttribute(const IConstNamedAttributes& attributes, const char* name, double defaultValue)
{
  const char* value = attributes.GetValue(name);
  if (value == nullptr)
    return defaultValue;
  // Returns before the parse and the words, so an empty value never gives the default here.
  if (*value == '\0')
    return 0.0;
  double number = 0;
  // The parse must reach the end of the text: "2.5px" has length 5 but its number covers only 3
  // characters, so the default is returned.
  if (CoreUtilities::ParseDouble(value, number) == static_cast<int>(std::strlen(value)))
    return number;
  return FromWords(value, defaultValue);
}

int GetStrictIntAttribute(const IConstNamedAttributes& attributes, const char* name, int defaultValue)
{
  const char* value = attributes.GetValue(name);
  int number = 0;
  // Without the empty test, a parse result of 0 would equal the length 0 and count as a number.
  if (value != nullptr && *value != '\0' &&
      CoreUtilities::ParseInt(value, number, 10) == static_cast<int>(std::strlen(value)))
    return number;
  return FromWords(value, defaultValue);
}

Core::CColor GetColorAttribute(const IConstNamedAttributes& attributes, const char* name,
                               const Core::CColor& defaultValue)
{
  const char* value = attributes.GetValue(name);
  if (value == nullptr || std::strchr(value, '#') == nullptr)
    return defaultValue;
  uint32_t rgb = 0;
  // The '#' found above guarantees at least one character, so value + 1 is at worst the
  // terminator, which ends the loop. With no digits, as in "#", rgb stays 0 and the colour is
  // black, not the default.
  for (const char* digit = value + 1; CoreUtilities::HexDigitValue(*digit) >= 0; ++digit)
    rgb = (rgb << 4) | static_cast<uint32_t>(CoreUtilities::HexDigitValue(*digit));
  // Only the low 24 bits count, so the last six digits win: "#FF112233" gives (17, 34, 51).
  return Core::CColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}
} // namespace Korva::Containers
