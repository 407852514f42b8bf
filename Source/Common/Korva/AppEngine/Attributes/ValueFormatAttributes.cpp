/*
 * Copies one value's number format from attributes to a converter. Each key is the prefix plus an
 * option name, its text becomes a flag or an int, and the result goes to the matching setter. Only
 * the format string is checked first; the other options are set on every call, so nothing from an
 * earlier read survives in them.
 */
#include "Korva/AppEngine/Attributes/ValueFormatAttributes.h"

#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Text/ParamValueText.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Korva::AppEngine {
namespace {
constexpr int kWarning = 1;

const char* Prefixed(const Containers::IConstNamedAttributes& attributes, const char* prefix, const char* name)
{
  const std::string key = std::string(prefix != nullptr ? prefix : "") + name;
  return attributes.GetValue(key.c_str());
}

// True for exactly "true" or "1".
bool IsTrue(const char* text)
{
  return text != nullptr && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}

// The leading decimal number of the text (white space and a sign allowed),
// or fallback without one; clamped to the int range.
int LeadingInt(const char* text, int fallback)
{
  if (text == nullptr)
    return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // No digits were consumed, as in "abc", so the fallback applies; "12px" stops at the p and gives
  // 12.
  if (end == text)
    return fallback;
  // Written as a subtraction because 2147483648 does not fit a 32-bit long as a literal. Where
  // long has 64 bits the clamp matters: "3000000000" becomes 2147483647 instead of a changed value
  // in the cast.
  constexpr long kLowest = -2147483647L - 1;
  constexpr long kHighest = 2147483647L;
  return static_cast<int>(value < kLowest ? kLowest : (value > kHighest ? kHighest : value));
}
} // namespace

void ReadValueFormatAttributes(DataModel::Objects::CParamValueToText& converter,
                               const Containers::IConstNamedAttributes& attributes, const char* prefix,
                               Core::IMessageLog* log, const char* element)
{
  if (const char* format = Prefixed(attributes, prefix, "value_format"))
  {
    if (DataModel::Objects::IsValidValueFormat(format))
      converter.SetValueFormat(format);
    else if (log != nullptr)
    {
      const std::string message =
          std::string(element != nullptr ? element : "") + ", '" + format + "' : Invalid value format. Using default.";
      log->AddMessage(kWarning, message.c_str(), 0);
    }
  }
  converter.SetValueSuffix(IsTrue(Prefixed(attributes, prefix, "value_suffix")));
  converter.SetDropTrailingZeros(IsTrue(Prefixed(attributes, prefix, "drop_trailing_zeros")));
  converter.SetSignificantDigits(LeadingInt(Prefixed(attributes, prefix, "significant_digits"), -1));
  converter.SetAddSpaceAfterValue(IsTrue(Prefixed(attributes, prefix, "add_space_after_value")));
}
} // namespace Korva::AppEngine
